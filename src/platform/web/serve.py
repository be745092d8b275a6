#!/usr/bin/python3
"""Serves the browser build's static files on 127.0.0.1 only, with the types browsers
insist on (application/wasm for the program). Used by scripts/web and by the tests.

    serve.py FOLDER [PORT]     PORT 0: a free one; taken: another, and says which

The server goes by the title of FOLDER's index.html. Only regular files inside FOLDER are served, with their .br or .gz beside them where the
browser takes it (the build writes those), and an ETag from the content. A request's head
is bounded in size and in time, and every error is a full HTTP/1.1 answer.
"""
import contextlib
import errno
import gzip
import hashlib
import html
import http.client
import http.server
import io
import mimetypes
import os
import re
import socket
import stat
import sys
import threading
import time
import urllib.parse
from pathlib import Path

try:
    import brotli
except ImportError:  # gzip alone then
    brotli = None

TYPES = {".wasm": "application/wasm", ".js": "text/javascript", ".woff2": "font/woff2",
         ".css": "text/css", ".html": "text/html; charset=utf-8", ".txt": "text/plain; charset=utf-8",
         ".json": "application/json", ".webmanifest": "application/manifest+json",
         ".png": "image/png", ".svg": "image/svg+xml"}

# The page's own files and nothing else; the page's <meta> says the same to other servers
# (which cannot carry frame-ancestors). The program's wasm is compiled from its bytes.
POLICY = ("default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; img-src 'self'; "
          "font-src 'self'; connect-src 'self'; manifest-src 'self'; worker-src 'self'; "
          "base-uri 'none'; form-action 'none'")
HEADERS = {"Cache-Control": "no-cache",  # a rebuilt page is seen at the next load
           "X-Content-Type-Options": "nosniff",
           "Content-Security-Policy": POLICY + "; frame-ancestors 'none'"}

# Best first; each with what reads it back, to check a file beside the original is its copy.
ENCODINGS = [("br", ".br", brotli and brotli.decompress), ("gzip", ".gz", gzip.decompress)]

IDLE_SECONDS = 10   # a connection silent this long is closed
HEAD_SECONDS = 10   # a request's head, from its first byte, however it trickles
HEAD_BYTES = 32 * 1024  # a request line and headers; the page's are under 2 KiB
MAX_CONNECTIONS = 64
BACKLOG = 128


def busy(name):
    """Beyond MAX_CONNECTIONS, before any handler: the same headers as every other answer."""
    return (f"HTTP/1.1 503 Service Unavailable\r\nServer: {name}\r\nRetry-After: 1\r\nContent-Length: 0\r\n"
            "Connection: close\r\n" + "".join(f"{k}: {v}\r\n" for k, v in HEADERS.items()) + "\r\n").encode()


def site_name(root):
    """The title of the site's index.html, on one line of ASCII as a header wants it; else
    the server's own name."""
    try:
        text = (Path(root) / "index.html").read_text(encoding="utf-8", errors="replace")
    except OSError:
        text = ""
    m = re.search(r"<title>([^<]*)</title>", text, re.I)
    name = " ".join(html.unescape(m.group(1)).split()) if m else ""
    return name if name and name.isascii() and name.isprintable() else "serve.py"


def accepted(header):
    """The codings an Accept-Encoding header takes (q above 0)."""
    taken, refused, star = set(), set(), False
    for item in (header or "").split(","):
        name, _, params = item.partition(";")
        name = name.strip().lower()
        q = 1.0
        for p in params.split(";"):
            key, _, value = p.partition("=")
            if key.strip().lower() == "q":
                try:
                    q = float(value)
                except ValueError:
                    q = 0.0
        if name == "*":
            star = q > 0
        elif name:
            (taken if q > 0 else refused).add(name)
    return lambda coding: coding in taken or (star and coding not in refused)


def read_regular(path):
    """The bytes of a regular file, or None (a folder, a device, a pipe, nothing)."""
    try:
        fd = os.open(path, os.O_RDONLY | os.O_NOFOLLOW | os.O_NONBLOCK)
    except OSError:
        return None
    with os.fdopen(fd, "rb") as f:
        if not stat.S_ISREG(os.fstat(fd).st_mode):
            return None
        return f.read()


class HeadTimeout(Exception):
    """No TimeoutError, which the standard handler takes for an idle connection."""


class _Deadline(io.RawIOBase):
    """The connection's bytes, each read bounded by the idle limit and, once a head has
    begun, by the time left to it: a trickle of one byte at a time holds no slot for long."""

    def __init__(self, sock, idle, head):
        self.sock, self.idle, self.head = sock, idle, head
        self.deadline = None
        self.reading_head = False

    def readable(self):
        return True

    def readinto(self, buffer):
        wait = self.idle
        if self.deadline is not None:
            left = self.deadline - time.monotonic()
            if left <= 0:
                raise HeadTimeout("request head too slow")
            wait = min(wait, left)
        self.sock.settimeout(wait)
        try:
            n = self.sock.recv_into(buffer)
        except TimeoutError:
            if self.deadline is not None and time.monotonic() >= self.deadline:
                raise HeadTimeout("request head too slow") from None
            raise
        if n and self.reading_head and self.deadline is None:
            self.deadline = time.monotonic() + self.head
        return n


class _Head:
    """The buffered reader, whose lines together stay within HEAD_BYTES."""

    def __init__(self, reader, budget):
        self.reader, self.left = reader, budget

    def readline(self, limit=-1):
        limit = self.left + 1 if limit < 0 else min(limit, self.left + 1)
        line = self.reader.readline(limit)
        self.left -= len(line)
        if self.left < 0:
            raise http.client.LineTooLong("request head over %d bytes" % HEAD_BYTES)
        return line

    def __getattr__(self, name):
        return getattr(self.reader, name)


def etag(data):
    return '"' + hashlib.sha256(data).hexdigest()[:32] + '"'


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Headers and body go out in two writes: with Nagle's algorithm the second waits for the
    # browser's delayed acknowledgement of the first, 40 ms a file on a kept-alive connection.
    disable_nagle_algorithm = True
    timeout = IDLE_SECONDS
    head_timeout = HEAD_SECONDS
    root = "."  # set by make(), and the name it goes by
    name = "serve.py"
    # Copies found true, by (original, copy) digests: checked once, not at every request.
    checked = {}
    checked_lock = threading.Lock()

    def version_string(self):
        return self.name

    def log_message(self, *args):
        pass

    def end_headers(self):
        for name, value in HEADERS.items():
            self.send_header(name, value)
        super().end_headers()

    def setup(self):
        super().setup()
        self.rfile.close()
        self.raw = _Deadline(self.connection, self.timeout, self.head_timeout)
        self.rfile = io.BufferedReader(self.raw)
        self.reader = self.rfile

    def handle_one_request(self):
        self.raw.deadline, self.raw.reading_head = None, True
        self.rfile = _Head(self.reader, HEAD_BYTES)
        try:
            super().handle_one_request()
        except HeadTimeout:
            self.fail(408)
        except http.client.LineTooLong:  # the request line alone
            self.fail(414)
        finally:
            self.rfile = self.reader

    def parse_request(self):
        """Only HTTP/1.0 and 1.1, a status line to every answer (none in HTTP/0.9's way)."""
        line = self.raw_requestline
        while line in (b"\r\n", b"\n"):  # an empty line or two may come before a request
            line = self.raw_requestline = self.rfile.readline(65537)
        if not line:
            self.close_connection = True
            return False
        words = line.split()
        if len(words) != 3 or not re.fullmatch(rb"HTTP/\d+\.\d+", words[2]):
            return self.fail(400)
        if words[2] not in (b"HTTP/1.0", b"HTTP/1.1"):
            return self.fail(505)
        if not super().parse_request():
            return False
        self.raw.reading_head = False
        self.raw.deadline = None
        self.connection.settimeout(self.timeout)
        return True

    def fail(self, status):
        """An error answered in HTTP/1.1, the connection closed after it."""
        self.request_version, self.close_connection = "HTTP/1.1", True
        self.requestline = self.requestline if hasattr(self, "requestline") else ""
        self.command = None
        self.connection.settimeout(self.timeout)
        self.send_error(status)
        return False

    def do_GET(self):
        self.answer(body=True)

    def do_HEAD(self):
        self.answer(body=False)

    def answer(self, body):
        target = self.path.split("?", 1)[0].split("#", 1)[0]
        path = urllib.parse.unquote(target, errors="surrogateescape")
        if "\0" in path or not path.startswith("/"):
            self.send_error(400)
            return
        parts = [p for p in path.split("/") if p not in ("", ".")]
        found = None if ".." in parts else self.inside(os.path.join(self.root, *parts))
        if found and os.path.isdir(found):
            if not target.endswith("/"):
                index = self.inside(os.path.join(found, "index.html"))
                if index and os.path.isfile(index):
                    self.send_response(301)
                    self.send_header("Location", target + "/" + self.path[len(target):])
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                    return
                found = None
            else:
                found = self.inside(os.path.join(found, "index.html"))
        elif target.endswith("/"):
            found = None  # a file is no folder
        data = read_regular(found) if found else None
        if data is None:
            self.send_error(404)
            return
        kind = self.kind(found)
        coding, data = self.encoded(found, data)
        tag = etag(data)
        unchanged = self.unchanged(tag)
        self.send_response(304 if unchanged else 200)
        self.send_header("ETag", tag)
        self.send_header("Vary", "Accept-Encoding")
        if unchanged:
            self.end_headers()
            return
        self.send_header("Content-Type", kind)
        if coding:
            self.send_header("Content-Encoding", coding)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if body:
            self.wfile.write(data)

    def inside(self, path):
        """`path` with its links followed, if it is still inside the site."""
        try:
            real = os.path.realpath(path)
        except (OSError, ValueError):
            return None
        return real if real == self.root or real.startswith(self.root + os.sep) else None

    @staticmethod
    def kind(path):
        ext = os.path.splitext(path)[1].lower()
        return TYPES.get(ext) or mimetypes.guess_type(path)[0] or "application/octet-stream"

    def encoded(self, path, data):
        """The best coding the browser takes whose file beside `path` holds `data`, or none."""
        takes = accepted(self.headers.get("Accept-Encoding"))
        for coding, suffix, decode in ENCODINGS:
            if not decode or not takes(coding):
                continue
            copy_path = self.inside(path + suffix)
            copy = read_regular(copy_path) if copy_path else None
            if copy is None:
                continue
            key = (hashlib.sha256(data).digest(), hashlib.sha256(copy).digest())
            with self.checked_lock:
                known = key in self.checked
            if not known:
                try:
                    if decode(copy) != data:  # left over from another build
                        continue
                except Exception:
                    continue
                with self.checked_lock:
                    if len(self.checked) > 1024:
                        self.checked.clear()
                    self.checked[key] = True
            return coding, copy
        return None, data

    def unchanged(self, tag):
        wanted = self.headers.get("If-None-Match")
        if not wanted:
            return False
        tags = [t.strip().removeprefix("W/") for t in wanted.split(",")]
        return "*" in tags or tag in tags


class Server(http.server.HTTPServer):
    """One thread a connection, at most MAX_CONNECTIONS of them; beyond, a short 503."""
    request_queue_size = BACKLOG
    refused = None  # why the port asked for could not be had

    def __init__(self, address, handler, connections=MAX_CONNECTIONS):
        self.name = handler.name
        self.busy = busy(self.name)
        self.slots = threading.BoundedSemaphore(connections)
        self.open = set()
        self.open_lock = threading.Lock()
        super().__init__(address, handler)

    def process_request(self, request, client_address):
        if not self.slots.acquire(blocking=False):
            try:
                request.settimeout(1)
                request.sendall(self.busy)
            except OSError:
                pass
            self.shutdown_request(request)
            return
        with self.open_lock:
            self.open.add(request)
        threading.Thread(target=self.work, args=(request, client_address), daemon=True).start()

    def work(self, request, client_address):
        try:
            self.finish_request(request, client_address)
        except Exception:
            self.handle_error(request, client_address)
        finally:
            with self.open_lock:
                self.open.discard(request)
            self.shutdown_request(request)
            self.slots.release()

    def handle_error(self, request, client_address):
        # A browser that goes away mid-answer is no fault of the server's.
        if not isinstance(sys.exc_info()[1], OSError):
            super().handle_error(request, client_address)

    def server_close(self):
        """Stops listening and ends the connections still open: the server is gone."""
        super().server_close()
        with self.open_lock:
            for request in self.open:
                with contextlib.suppress(OSError):
                    request.shutdown(socket.SHUT_RDWR)


def make(folder, port=0, timeout=IDLE_SECONDS, connections=MAX_CONNECTIONS, head=HEAD_SECONDS):
    """A server for `folder` on 127.0.0.1: on `port`, or on a free one if that cannot be had
    (then `refused` says why). `timeout` bounds each silence, `head` a request's head."""
    root = os.path.realpath(folder)
    handler = type("SiteHandler", (Handler,), {"root": root, "name": site_name(root), "timeout": timeout,
                                               "head_timeout": head, "checked": {}})
    try:
        return Server(("127.0.0.1", port), handler, connections)
    except OSError as e:
        if port == 0:
            raise
        server = Server(("127.0.0.1", 0), handler, connections)
        server.refused = e
        return server


@contextlib.contextmanager
def serving(folder, port=0, **options):
    """Serves `folder` from a thread meanwhile; yields the base address."""
    server = make(folder, port, **options)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield f"http://127.0.0.1:{server.server_address[1]}/"
    finally:
        server.shutdown()
        server.server_close()


def port_of(text):
    if text.isascii() and text.isdecimal() and int(text) <= 65535:
        return int(text)
    sys.exit(f"serve.py: PORT must be a number from 0 to 65535, not {text!r}")


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    folder = sys.argv[1]
    if not os.path.isdir(folder):
        sys.exit(f"serve.py: no folder {folder!r} to serve")
    asked = port_of(sys.argv[2]) if len(sys.argv) == 3 else 0
    try:
        server = make(folder, asked)
    except OSError as e:
        sys.exit(f"serve.py: cannot listen on 127.0.0.1: {e.strerror or e}")
    port = server.server_address[1]
    if asked and port != asked:
        why = "is taken" if server.refused.errno == errno.EADDRINUSE else \
            f"cannot be had ({server.refused.strerror})"
        print(f"{server.name}: port {asked} {why}, serving on port {port} instead", flush=True)
    print(f"{server.name}: open http://127.0.0.1:{port}/ in a browser (Ctrl+C stops the server)", flush=True)
    with server:
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
