"""serve.py itself, as a phone on the network meets it: on 127.0.0.1, with plain sockets
and http.client, against a small site of its own (no browser, no build needed)."""
import contextlib
import gzip
import http.client
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
WEB = ROOT / "src" / "platform" / "web"
sys.path.insert(0, str(WEB))
import compress_site  # noqa: E402
import serve  # noqa: E402

APP = b"function play() { return 'VANTELO'; }\n" * 40


def fixture():
    """A site with a compressed script, a stale copy, a folder or two, and ways out of it."""
    top = Path(tempfile.mkdtemp(prefix="vantelo-serve-"))
    site, outside = top / "site", top / "outside"
    site.mkdir()
    outside.mkdir()
    (outside / "secret.txt").write_text("not for the network\n")
    (site / "index.html").write_text("<!doctype html><title>VANTELO</title>\n" * 20)
    (site / "app.js").write_bytes(APP)
    (site / "icon.png").write_bytes(b"\x89PNG\r\n\x1a\n" + bytes(range(256)) * 4)
    (site / "old.js").write_bytes(b"var build = 'B';\n" * 50)
    compress_site.compress(site)
    (site / "old.js").write_bytes(b"var build = 'C';\n" * 50)  # its .gz and .br are A's now
    (site / "rules").mkdir()
    (site / "rules" / "index.html").write_text("Règle\n")
    (site / "empty").mkdir()
    (site / "empty" / "a.txt").write_text("a\n")
    os.symlink(outside / "secret.txt", site / "secret.txt")
    os.symlink(outside, site / "out")
    os.symlink("/etc/passwd", site / "passwd")
    os.symlink("app.js", site / "same.js")
    os.mkfifo(site / "pipe.js")
    return top, site


class Served(unittest.TestCase):
    options = {}

    @classmethod
    def setUpClass(cls):
        cls.top, cls.site = fixture()
        cls.server = serve.make(cls.site, 0, **cls.options)
        cls.port = cls.server.server_address[1]
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        cls.server.server_close()
        shutil.rmtree(cls.top, ignore_errors=True)

    def get(self, path, method="GET", **headers):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=5)
        try:
            conn.request(method, path, headers=headers)
            r = conn.getresponse()
            return r.status, r.headers, r.read()
        finally:
            conn.close()

    def raw(self, data, timeout=5):
        """What the server answers to `data` sent as is, until it closes the connection."""
        with socket.create_connection(("127.0.0.1", self.port), timeout=timeout) as s:
            s.sendall(data)
            got = b""
            while chunk := s.recv(65536):
                got += chunk
            return got


def wait_for(predicate, timeout=10.0):
    end = time.monotonic() + timeout
    while not (value := predicate()) and time.monotonic() < end:
        time.sleep(0.02)
    return value


def status_of_root(port, timeout):
    """GET / asked again and again until it is answered 200 or `timeout` seconds pass: the
    last status."""
    status, end = None, time.monotonic() + timeout
    while status != 200 and time.monotonic() < end:
        conn = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
        conn.request("GET", "/")
        status = conn.getresponse().status
        conn.close()
    return status


class Files(Served):
    def test_headers_of_every_answer(self):
        for path in ("/", "/app.js", "/nothing.js", "/%00"):
            with self.subTest(path=path):
                _, h, _ = self.get(path)
                self.assertEqual(h["X-Content-Type-Options"], "nosniff")
                self.assertEqual(h["Content-Security-Policy"], serve.POLICY + "; frame-ancestors 'none'")
                self.assertEqual(h["Server"], "VANTELO")
                self.assertNotIn("python", str(h).lower())

    def test_the_page_declares_the_servers_policy(self):
        page = (ROOT / "src" / "web" / "index.html").read_text(encoding="utf-8")
        metas = re.findall(r'<meta http-equiv="Content-Security-Policy" content="([^"]*)">', page)
        self.assertEqual(metas, [serve.POLICY])
        self.assertLess(page.index("Content-Security-Policy"), page.index("<link"), "before what it governs")

    def test_encodings(self):
        br = "br" if serve.brotli else None
        for accept, coding in (("gzip, deflate, br", br or "gzip"), ("gzip", "gzip"), ("br", br), ("", None),
                               ("identity", None), ("br;q=0, gzip;q=0", None), ("*", br or "gzip"),
                               ("*, br;q=0", "gzip"), ("GZIP;q=0.5", "gzip")):
            for method in ("GET", "HEAD"):
                with self.subTest(accept=accept, method=method):
                    status, h, body = self.get("/app.js", method, **{"Accept-Encoding": accept})
                    self.assertEqual(status, 200)
                    self.assertEqual(h["Content-Encoding"], coding)
                    self.assertEqual(h["Vary"], "Accept-Encoding")
                    self.assertEqual(h["Content-Type"], "text/javascript")
                    size = int(h["Content-Length"])
                    if method == "HEAD":
                        self.assertEqual(body, b"")
                        continue
                    self.assertEqual(len(body), size)
                    decode = {"gzip": gzip.decompress, "br": serve.brotli and serve.brotli.decompress}.get(
                        coding, lambda b: b)
                    self.assertEqual(decode(body), APP)
                    if coding:
                        self.assertLess(size, len(APP) / 3)

    def test_a_compressed_copy_of_another_build_is_not_sent(self):
        self.assertTrue((self.site / "old.js.gz").exists())
        for accept in ("gzip", "br", "gzip, br"):
            with self.subTest(accept=accept):
                status, h, body = self.get("/old.js", **{"Accept-Encoding": accept})
                self.assertEqual((status, h["Content-Encoding"]), (200, None))
                self.assertEqual(body, (self.site / "old.js").read_bytes())

    def test_what_is_packed_already_is_sent_as_it_is(self):
        self.assertFalse((self.site / "icon.png.gz").exists())
        status, h, body = self.get("/icon.png", **{"Accept-Encoding": "gzip, br"})
        self.assertEqual((status, h["Content-Type"], h["Content-Encoding"]), (200, "image/png", None))

    def test_regular_files_inside_the_site_only(self):
        for path, status in (("/", 200), ("/same.js", 200), ("/rules/", 200), ("/rules/index.html", 200),
                             ("/secret.txt", 404), ("/passwd", 404), ("/out/secret.txt", 404),
                             ("/out/", 404), ("/empty/", 404), ("/empty", 404), ("/pipe.js", 404),
                             ("/../outside/secret.txt", 404), ("/%2e%2e/outside/secret.txt", 404),
                             ("//etc/passwd", 404), ("/app.js/", 404), ("/rules/index.html/", 404),
                             ("/" + "x" * 5000, 404),
                             ("/%00", 400), ("/app.js%00.png", 400), ("/rules%00/", 400), ("app.js", 400)):
            with self.subTest(path=path):
                got, _, body = self.get(path)
                self.assertEqual(got, status)
                self.assertNotIn(b"not for the network", body)
                self.assertNotIn(b"root:", body)
                self.assertNotIn(b"a.txt", body)
        got, h, _ = self.get("/rules?x=1")
        self.assertEqual((got, h["Location"]), (301, "/rules/?x=1"))

    def test_a_bad_request_is_answered_and_the_connection_stays(self):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=5)
        try:
            for path, status in (("/%00", 400), ("/app.js", 200), ("/passwd", 404), ("/", 200)):
                conn.request("GET", path)
                r = conn.getresponse()
                r.read()
                self.assertEqual(r.status, status, path)
        finally:
            conn.close()

    def test_every_error_is_a_full_answer(self):
        # Answered at once, in HTTP/1.1 with the site's headers, and the connection closed.
        big = b"X-Big: " + b"b" * 40000 + b"\r\n"
        many = b"".join(b"X-%d: %s\r\n" % (i, b"m" * 400) for i in range(98))
        for data, status in ((b"GET / HTTP/2.0\r\n\r\n", 505), (b"GET / HTTP/9.9\r\n\r\n", 505),
                             (b"GET / HTTP/0.9\r\n\r\n", 505), (b"GET /\r\n", 400), (b"GET\r\n", 400),
                             (b"\x16\x03\x01\x00\xa5\x01\x00\x00\xa1\x03\x03\r\n\r\n", 400),
                             (b"GET / HTTP/1.1 extra\r\n\r\n", 400), (b"GET / HTTPS/1.1\r\n\r\n", 400),
                             (b"GET / HTTP/1.1\r\n" + big + b"\r\n", 431),
                             (b"GET / HTTP/1.1\r\n" + many + b"\r\n", 431),
                             (b"GET /" + b"x" * 40000 + b" HTTP/1.1\r\n\r\n", 414),
                             (b"BREW / HTTP/1.1\r\n\r\n", 501),
                             (b"\r\nGET / HTTP/1.1\r\nConnection: close\r\n\r\n", 200)):
            with self.subTest(sent=data[:40], status=status):
                got = self.raw(data)
                head, _, _ = got.partition(b"\r\n\r\n")
                lines = head.decode("latin-1").split("\r\n")
                self.assertTrue(lines[0].startswith(f"HTTP/1.1 {status} "), got[:200])
                fields = dict(line.split(": ", 1) for line in lines[1:])
                self.assertEqual(fields["X-Content-Type-Options"], "nosniff")
                self.assertEqual(fields["Content-Security-Policy"], serve.POLICY + "; frame-ancestors 'none'")
                self.assertEqual(fields["Server"], "VANTELO")
                if status != 200:
                    self.assertEqual(fields["Connection"], "close")

    def test_revalidation_follows_the_content(self):
        path = self.site / "build.js"
        path.write_bytes(b"var build = 1;\n")
        stamp = path.stat().st_mtime_ns
        try:
            status, h, _ = self.get("/build.js")
            tag = h["ETag"]
            self.assertEqual(self.get("/build.js", **{"If-None-Match": tag})[:1], (304,))
            self.assertEqual(self.get("/build.js", **{"If-None-Match": "W/" + tag})[:1], (304,))
            status, h304, body = self.get("/build.js", **{"If-None-Match": f'"other", {tag}'})
            self.assertEqual((status, body, h304["ETag"]), (304, b"", tag))
            # A rollback or `cp -p`: other bytes of the same size under the same date.
            path.write_bytes(b"var build = 2;\n")
            os.utime(path, ns=(stamp, stamp))
            status, h, body = self.get("/build.js", **{"If-None-Match": tag,
                                                        "If-Modified-Since": "Sun, 01 Jan 2090 00:00:00 GMT"})
            self.assertEqual((status, body), (200, b"var build = 2;\n"))
            self.assertNotEqual(h["ETag"], tag)
        finally:
            path.unlink()
        # Each coding is its own representation.
        tags = {self.get("/app.js", **{"Accept-Encoding": a})[1]["ETag"] for a in ("", "gzip", "br")}
        self.assertEqual(len(tags), 3 if serve.brotli else 2)


class Connections(Served):
    options = {"timeout": 0.5, "connections": 4}

    def test_idle_connections_are_closed(self):
        for start in (b"", b"GET / HTTP/1.1\r\n", b"GET / HTTP/1.1\r\nHost: x\r\n"):
            with self.subTest(sent=start):
                self.assertEqual(self.raw(start), b"", "closed without an answer")
        # A connection kept alive after an answer is closed too.
        got = self.raw(b"GET /app.js HTTP/1.1\r\nHost: x\r\n\r\n")
        self.assertTrue(got.startswith(b"HTTP/1.1 200 "), got[:40])
        self.assertTrue(got.endswith(APP))

    def test_connections_are_bounded(self):
        with serve.serving(self.site, timeout=5, connections=4) as base:
            port = int(base.rsplit(":", 1)[1].strip("/"))
            threads = threading.active_count()
            held = [socket.create_connection(("127.0.0.1", port), timeout=5) for _ in range(4)]
            try:
                for s in held:
                    s.sendall(b"GET /")  # and nothing more for now
                for _ in range(10):
                    with socket.create_connection(("127.0.0.1", port), timeout=5) as s:
                        busy = s.recv(4096)
                        self.assertTrue(busy.startswith(b"HTTP/1.1 503 "))
                        self.assertIn(b"\r\nX-Content-Type-Options: nosniff\r\n", busy)
                self.assertLessEqual(threading.active_count(), threads + 4)
            finally:
                for s in held:
                    s.close()
            # Their threads end and the slots come back.
            self.assertEqual(status_of_root(port, 5), 200)

    def test_a_trickled_head_holds_no_slot_past_its_deadline(self):
        # Both slots held by heads that come a byte at a time, each byte well within the idle
        # limit: the head's deadline ends them, and a third client is answered.
        server = serve.make(self.site, 0, timeout=5, connections=2, head=2)
        port = server.server_address[1]
        threading.Thread(target=server.serve_forever, daemon=True).start()
        stop = threading.Event()
        answers = []

        def trickle():
            with socket.create_connection(("127.0.0.1", port), timeout=5) as s:
                got = b""
                try:
                    s.sendall(b"GET / HTTP/1.1\r\nX-Slow: ")
                    while not stop.wait(0.1):  # until the server ends it, or the test
                        s.sendall(b"s")
                except OSError:
                    pass
                with contextlib.suppress(OSError):
                    while chunk := s.recv(4096):
                        got += chunk
                answers.append(got)

        held = [threading.Thread(target=trickle) for _ in range(2)]
        try:
            for t in held:
                t.start()
            self.assertTrue(wait_for(lambda: len(server.open) == 2), "the trickles hold both slots")
            self.assertEqual(status_of_root(port, 10), 200)
        finally:
            stop.set()
            for t in held:
                t.join()
            server.shutdown()
            server.server_close()
        self.assertEqual([a.split(b"\r\n", 1)[0] for a in answers], [b"HTTP/1.1 408 Request Timeout"] * 2)

    def test_quick_connects_do_not_wait(self):
        # A server that has not accepted yet keeps the first ones in its queue.
        server = serve.make(self.site, 0)
        try:
            sockets, waited = [], 0
            for _ in range(60):
                s = socket.socket()
                s.settimeout(0.5)
                sockets.append(s)
                try:
                    s.connect(server.server_address)
                except TimeoutError:  # the queue is full: the system sends the SYN again later
                    waited += 1
            self.assertEqual(waited, 0)
        finally:
            for s in sockets:
                s.close()
            server.server_close()


class Compress(unittest.TestCase):
    def test_copies_follow_their_files(self):
        site = Path(tempfile.mkdtemp(prefix="vantelo-compress-"))
        try:
            (site / "a.js").write_bytes(APP)
            (site / "b.js").write_bytes(APP + b"//b\n")
            compress_site.compress(site)
            self.assertEqual(gzip.decompress((site / "a.js.gz").read_bytes()), APP)
            (site / "a.js").unlink()
            (site / "b.js").write_bytes(b"")  # nothing to gain
            compress_site.compress(site)
            self.assertEqual(sorted(p.name for p in site.iterdir()), ["b.js"])
        finally:
            shutil.rmtree(site, ignore_errors=True)


class Command(unittest.TestCase):
    """serve.py as scripts/web runs it."""

    def run_serve(self, *args):
        return subprocess.run([sys.executable, str(WEB / "serve.py"), *args], capture_output=True,
                              text=True, timeout=10)

    def test_a_bad_port_or_folder_is_refused_in_one_line(self):
        for port in ("abc", "-1", "65536", "8o", "", " 80", "８０"):
            with self.subTest(port=port):
                r = self.run_serve(str(WEB), port)
                self.assertEqual(r.returncode, 1)
                self.assertEqual(r.stderr.count("\n"), 1, r.stderr)
                self.assertIn("PORT", r.stderr)
                self.assertNotIn("Traceback", r.stderr)
        r = self.run_serve(str(WEB / "nothing-here"), "0")
        self.assertEqual((r.returncode, r.stderr.count("\n")), (1, 1), r.stderr)

    def test_huge_heads_leave_no_memory_behind(self):
        # 64 connections at once, each sending 98 headers of 65 KB: each is cut short at the
        # head's cap, and the server's memory comes back to where it was.
        top, site = fixture()
        proc = subprocess.Popen([sys.executable, str(WEB / "serve.py"), str(site), "0"],
                                stdout=subprocess.PIPE, text=True)
        stop = threading.Timer(60, proc.kill)  # bounded, whatever happens
        stop.start()
        try:
            port = int(re.search(r"127\.0\.0\.1:(\d+)/", proc.stdout.readline()).group(1))

            def rss():
                fetched = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
                fetched.request("GET", "/app.js")
                self.assertEqual(fetched.getresponse().read(), APP)
                fetched.close()
                status = Path(f"/proc/{proc.pid}/status").read_text()
                return int(re.search(r"VmRSS:\s+(\d+) kB", status).group(1)) * 1024

            before = rss()
            header = b"X-Huge: " + b"h" * 65000 + b"\r\n"
            answers = []

            def flood():
                with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
                    with contextlib.suppress(OSError):
                        s.sendall(b"GET / HTTP/1.1\r\n")
                        for _ in range(98):
                            s.sendall(header)
                    with contextlib.suppress(OSError):
                        answers.append(s.recv(100)[:12])

            floods = [threading.Thread(target=flood) for _ in range(64)]
            for t in floods:
                t.start()
            for t in floods:
                t.join()
            self.assertLessEqual(set(answers), {b"HTTP/1.1 431", b""}, answers)
            self.assertLess(rss() - before, 16 << 20, "bytes kept after the connections closed")
        finally:
            stop.cancel()
            proc.terminate()
            proc.wait(timeout=10)
            proc.stdout.close()
            shutil.rmtree(top, ignore_errors=True)

    def test_a_taken_port_is_named_with_the_one_taken_instead(self):
        top, site = fixture()
        taken = socket.socket()
        taken.bind(("127.0.0.1", 0))
        taken.listen()
        port = taken.getsockname()[1]
        proc = subprocess.Popen([sys.executable, str(WEB / "serve.py"), str(site), str(port)],
                                stdout=subprocess.PIPE, text=True)
        stop = threading.Timer(10, proc.kill)  # for a server that says less than it should
        stop.start()
        try:
            said = proc.stdout.readline()
            address = proc.stdout.readline()
            got = re.fullmatch(rf"VANTELO: port {port} is taken, serving on port (\d+) instead\n", said)
            self.assertTrue(got, said)
            other = int(got.group(1))
            self.assertIn(f"http://127.0.0.1:{other}/", address)
            conn = http.client.HTTPConnection("127.0.0.1", other, timeout=5)
            conn.request("GET", "/app.js")
            self.assertEqual(conn.getresponse().read(), APP)
            conn.close()
        finally:
            stop.cancel()
            proc.terminate()
            proc.wait(timeout=10)
            proc.stdout.close()
            taken.close()
            shutil.rmtree(top, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()
