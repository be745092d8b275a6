#!/usr/bin/python3
"""Serves the browser build's static files on 127.0.0.1 only, with the types browsers
insist on (application/wasm for the program). Used by scripts/web and by the tests.

    serve.py FOLDER [PORT]     PORT 0 or taken: a free one
"""
import contextlib
import functools
import http.server
import socketserver
import sys
import threading

TYPES = {".wasm": "application/wasm", ".js": "text/javascript", ".woff2": "font/woff2",
         ".css": "text/css", ".html": "text/html; charset=utf-8", ".txt": "text/plain; charset=utf-8",
         ".json": "application/json", ".webmanifest": "application/manifest+json",
         ".png": "image/png", ".svg": "image/svg+xml"}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    def log_message(self, *args):
        pass

    def end_headers(self):
        # A rebuilt page is seen at the next load.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def make(folder, port=0):
    handler = functools.partial(Handler, directory=str(folder))
    try:
        return Server(("127.0.0.1", port), handler)
    except OSError:
        if port == 0:
            raise
        return Server(("127.0.0.1", 0), handler)


@contextlib.contextmanager
def serving(folder, port=0):
    """Serves `folder` from a thread meanwhile; yields the base address."""
    server = make(folder, port)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield f"http://127.0.0.1:{server.server_address[1]}/"
    finally:
        server.shutdown()
        server.server_close()


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    server = make(sys.argv[1], int(sys.argv[2]) if len(sys.argv) == 3 else 0)
    print(f"VANTELO: open http://127.0.0.1:{server.server_address[1]}/ in a browser (Ctrl+C stops the server)",
          flush=True)
    with server:
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
