#!/usr/bin/python3
"""The page's service worker, sw.js, written into the built site: the files the page
loads (its icons as the manifest names them), each with a hash of its content, and a
version that is a hash of them all, so that any change to any of them is a new worker
with a new cache. The same build, as JSON, goes into version.json: the one file that a
load asks of the network once the page is kept.

    make_worker.py SITE_DIR TEMPLATE
"""
import hashlib
import json
import sys
from pathlib import Path

# What the page fetches to play; the licence and the worker itself stay out.
PAGE = ["index.html", "vantelo.css", "protocol.js", "rows.js", "fit.js", "sound.js", "over.js", "page.js",
        "loader.js", "keys.js", "pointer.js", "offline.js", "vantelo.js", "vantelo.wasm", "dejavu-sans-mono.woff2",
        "manifest.webmanifest"]


def page_files(site):
    manifest = json.loads((site / "manifest.webmanifest").read_text(encoding="utf-8"))
    icons = [icon["src"] for icon in manifest.get("icons", [])]
    return PAGE + [i for i in icons if i not in PAGE]


def version(site, files):
    digest = hashlib.sha256()
    for name in files:
        data = (site / name).read_bytes()
        digest.update(f"{name}\0{len(data)}\0".encode())
        digest.update(data)
    return digest.hexdigest()[:20]


def build(site, files):
    """{"version": ..., "files": {name: hash}}: the worker takes a file only if its content
    has that hash (the first 16 hex digits of its SHA-256)."""
    return {"version": version(site, files),
            "files": {name: hashlib.sha256((site / name).read_bytes()).hexdigest()[:16] for name in files}}


def write(site, template):
    files = page_files(site)
    missing = [f for f in files if not (site / f).is_file()]
    if missing:
        sys.exit(f"make_worker.py: {site} lacks {' '.join(missing)}")
    text = json.dumps(build(site, files), separators=(",", ":"))
    (site / "version.json").write_text(text + "\n", encoding="utf-8")
    worker = template.read_text(encoding="utf-8").replace("@BUILD@", text)
    (site / "sw.js").write_text(worker, encoding="utf-8")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    write(Path(sys.argv[1]), Path(sys.argv[2]))


if __name__ == "__main__":
    main()
