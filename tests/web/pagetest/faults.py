"""The project's server as a bad network shows it: one port that serves one build's folder
or another's, where chosen files are slow, answer an error or never answer. For the tests of
the page's loading and of its service worker."""
import threading
import time
from pathlib import Path

from pagetest import browser

_serve = browser._serve

# A request held "forever" is let go after this long, so that every test stops by itself.
HANG_S = 60


def chromium(width=1280, height=800):
    """browser.chromium() whose driver waits for no page's load event: the server holds some
    back on purpose, and a test reads the page meanwhile (it waits for what it reads)."""
    return browser.chromium(width, height, load="none")


class _Handler(_serve.Handler):
    def do_GET(self):
        faulty = self.server.faulty
        self.root = str(faulty.folder.resolve())
        name = self.path.split("?", 1)[0].lstrip("/")
        fault = faulty.seen(name)
        if faulty.latency:
            time.sleep(faulty.latency)
        if fault is None:
            return self.answered(name)
        kind, arg = fault
        if kind == "slow":
            if not faulty.released.wait(arg):
                return self.answered(name)
            self.close_connection = True
            return None
        if kind == "hang":
            faulty.released.wait(HANG_S)
            self.close_connection = True
            return None
        self.send_error(arg)
        return None


    def answered(self, name):
        super().do_GET()
        self.server.faulty.done(name)


class FaultyServer:
    """serve(folder) on a port kept across down() and up(); fault(name, kind, arg) makes one
    file slow (seconds), an error (status) or hang; latency (seconds) delays every answer, a
    distant server's round trip; requests lists the paths asked since the last forget(), served
    those answered."""

    def __init__(self, folder):
        self.folder = Path(folder)
        self.port, self.server = 0, None
        self.faults, self.requests, self.served = {}, [], []
        self.latency = 0
        self.released = threading.Event()
        self._lock = threading.Lock()

    def up(self):
        self.released.clear()
        server = _serve.Server(("127.0.0.1", self.port), _Handler)
        server.faulty = self
        self.server = server
        self.port = server.server_address[1]
        threading.Thread(target=server.serve_forever, daemon=True).start()
        return f"http://127.0.0.1:{self.port}/"

    def down(self):
        self.released.set()
        if self.server:
            self.server.shutdown()
            self.server.server_close()
            self.server = None

    def serve(self, folder):
        self.folder = Path(folder)

    def fault(self, name, kind, arg=None):
        assert kind in ("slow", "status", "hang"), kind
        with self._lock:
            self.faults[name] = (kind, arg)

    def heal(self):
        """No more faults; a request still held stays so until down() (or HANG_S)."""
        with self._lock:
            self.faults.clear()

    def forget(self):
        with self._lock:
            self.requests, self.served = [], []

    def done(self, name):
        with self._lock:
            self.served.append(name)

    def seen(self, name):
        with self._lock:
            self.requests.append(name)
            return self.faults.get(name)

    def __enter__(self):
        return self.up()

    def __exit__(self, *exc):
        self.down()
