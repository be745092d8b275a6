#!/usr/bin/python3
"""The page's service worker, sw.js, written into the built site: the files the page
loads (its icons as the manifest names them) and a version that is a hash of their
content, so that any change to any of them is a new worker with a new cache.

    make_worker.py SITE_DIR TEMPLATE
"""
import hashlib
import json
import sys
from pathlib import Path

# What the page fetches to play; the licence and the worker itself stay out.
PAGE = ["index.html", "vantelo.css", "protocol.js", "rows.js", "fit.js", "sound.js", "over.js", "a11y.js", "page.js",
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


def write(site, template):
    files = page_files(site)
    missing = [f for f in files if not (site / f).is_file()]
    if missing:
        sys.exit(f"make_worker.py: {site} lacks {' '.join(missing)}")
    text = template.read_text(encoding="utf-8")
    text = text.replace("@VERSION@", version(site, files)).replace("@FILES@", json.dumps(files))
    (site / "sw.js").write_text(text, encoding="utf-8")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    write(Path(sys.argv[1]), Path(sys.argv[2]))


if __name__ == "__main__":
    main()
