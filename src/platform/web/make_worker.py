#!/usr/bin/python3
"""The page's service worker, sw.js, written into the built site: the files the page
loads, each with a hash of its content, and a version that is a hash of them all, so that
any change to any of them is a new worker with a new cache. The same build, as JSON, goes
into version.json: the one file that a load asks of the network once the page is kept.
The page's files are what index.html names and what the manifest and the stylesheets it
names name in turn; the build copies and the benchmarks weigh the same list. The worker also
takes from index.html the program's name (that of the wasm it names), and its language,
title, stylesheets and the data-damaged sentence of #texts, for the worker's own page.

    make_worker.py SITE_DIR TEMPLATE
    make_worker.py --list PAGE_DIR...  the list, for CMake (;-separated); each file from the
                                       first folder that has it, index.html from the first
"""
import hashlib
import html
import html.parser
import json
import re
import sys
from pathlib import Path

INDEX = "index.html"


class _Named(html.parser.HTMLParser):
    """The files an HTML page loads, in its order: scripts, stylesheets, icons, the manifest,
    what it preloads."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.files = []
        self.styles = []
        self.lang = ""
        self.title = None
        self.damaged = None
        self._in_title = False

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "script" and a.get("src"):
            self.files.append(a["src"])
        elif tag == "link" and a.get("href"):
            self.files.append(a["href"])
            if a.get("rel") == "stylesheet":
                self.styles.append(a["href"])
        elif tag == "html":
            self.lang = a.get("lang") or ""
        elif tag == "title" and self.title is None:
            self.title, self._in_title = "", True
        elif a.get("id") == "texts":
            self.damaged = a.get("data-damaged")

    def handle_endtag(self, tag):
        if tag == "title":
            self._in_title = False

    def handle_data(self, data):
        if self._in_title:
            self.title += data


def _local(name):
    return "://" not in name and not name.startswith(("/", "data:", "#"))


def page_files(folder, *more):
    """Every file of ours the page at folder/index.html loads, index.html first; the worker
    itself stays out. The manifest and stylesheets are read from the first of folder and
    more that has them."""
    folders = [Path(folder), *map(Path, more)]
    named = _Named()
    named.feed((folders[0] / INDEX).read_text(encoding="utf-8"))
    files = [INDEX]

    def add(name):
        if _local(name) and name not in files:
            files.append(name)

    for name in named.files:
        add(name)
        path = next((f / name for f in folders if (f / name).is_file()), folders[0] / name)
        if name.endswith(".webmanifest") and path.is_file():
            for icon in json.loads(path.read_text(encoding="utf-8")).get("icons", []):
                add(icon["src"])
        elif name.endswith(".css") and path.is_file():
            for url in re.findall(r"url\(\s*['\"]?([^'\")]+)", path.read_text(encoding="utf-8")):
                add(url)
    return files


def page_words(site):
    """What the worker takes of site/index.html, its strings as HTML."""
    named = _Named()
    named.feed((site / INDEX).read_text(encoding="utf-8"))
    named.close()
    programs = sorted({Path(f).stem for f in named.files if f.endswith(".wasm")})
    if len(programs) != 1:
        sys.exit(f"make_worker.py: {site / INDEX} names {len(programs)} wasm files, not the program's one")
    if named.damaged is None:
        sys.exit(f"make_worker.py: {site / INDEX} has no data-damaged on #texts")
    return {"program": programs[0], "lang": html.escape(named.lang), "title": html.escape(named.title or ""),
            "styles": [html.escape(s) for s in named.styles if _local(s)], "damaged": html.escape(named.damaged)}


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
    page = json.dumps(page_words(site), ensure_ascii=False, separators=(",", ":"))
    # JSON is JavaScript but for these two, which end a line there.
    page = page.replace("\u2028", "\\u2028").replace("\u2029", "\\u2029")
    worker = template.read_text(encoding="utf-8").replace("@BUILD@", text).replace("@PAGE@", page)
    (site / "sw.js").write_text(worker, encoding="utf-8")


def main():
    if len(sys.argv) > 2 and sys.argv[1] == "--list":
        print(";".join(page_files(*sys.argv[2:])), end="")
        return
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    write(Path(sys.argv[1]), Path(sys.argv[2]))


if __name__ == "__main__":
    main()
