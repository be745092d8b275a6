#!/usr/bin/python3
"""The page's font: DejaVu Sans Mono cut down to what the screen and the page show
(code page 850's glyphs and every character of the page's own words: the text and attributes
of its HTML, the strings of its manifest), as WOFF2, with its licence; it must have the
metrics of font.json, which the page sizes its cells by.

    make_font.py OUT_DIR [PAGE_FILE...]   (.html or .webmanifest)
"""
import html.parser
import json
import shutil
import sys
from pathlib import Path

METRICS = json.loads((Path(__file__).resolve().parent / "font.json").read_text(encoding="utf-8"))
SOURCE = Path(METRICS["file"])
LICENCE = Path("/usr/share/doc/fonts-dejavu-core/copyright")
# Code page 850 as a text-mode screen shows it, control bytes included.
CONTROL_GLYPHS = "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂"


class _Words(html.parser.HTMLParser):
    """The characters of a page's text and attribute values (comments are none of them)."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.chars = set()

    def handle_starttag(self, tag, attrs):
        for _, value in attrs:
            self.chars.update(value or "")

    def handle_data(self, data):
        self.chars.update(data)


def _strings(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for v in value.values():
            yield from _strings(v)
    elif isinstance(value, list):
        for v in value:
            yield from _strings(v)


def page_chars(files):
    """What the page's own files may show beyond ASCII, in a stable order."""
    chars = set()
    for name in files:
        path = Path(name)
        text = path.read_text(encoding="utf-8")
        if path.suffix == ".html":
            words = _Words()
            words.feed(text)
            words.close()
            chars |= words.chars
        else:
            for s in _strings(json.loads(text)):
                chars.update(s)
    return "".join(sorted(c for c in chars if ord(c) > 127))


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    try:
        from fontTools import subset
        import brotli  # noqa: F401  (WOFF2 needs it)
    except ImportError as e:
        sys.exit(f"make_font.py: {e}: install python3-fonttools and python3-brotli (scripts/deps web)")
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    text = bytes(range(32, 127)).decode("ascii") + bytes(range(128, 256)).decode("cp850")
    text += CONTROL_GLYPHS + page_chars(sys.argv[2:]) + "\u00a0"
    options = subset.Options()
    options.flavor = "woff2"
    options.layout_features = []
    # Browsers draw it unhinted at these sizes anyway: the instructions are a third of the file.
    options.hinting = False
    options.name_IDs = ["*"]  # the copyright and licence entries stay in the file
    font = subset.load_font(str(SOURCE), options)
    cmap = font.getBestCmap()
    missing = sorted({c for c in text if ord(c) not in cmap})
    if missing:
        sys.exit(f"make_font.py: {SOURCE.name} lacks {' '.join(missing)}")
    # Every glyph one cell wide, the em and the row as the page sizes them.
    got = {"unitsPerEm": font["head"].unitsPerEm, "row": font["hhea"].ascent - font["hhea"].descent,
           "advance": {font["hmtx"][cmap[ord(c)]][0] for c in text}}
    wanted = {"unitsPerEm": METRICS["unitsPerEm"], "row": METRICS["row"], "advance": {METRICS["advance"]}}
    if got != wanted:
        sys.exit(f"make_font.py: {SOURCE.name} has {got}, not the metrics of font.json {wanted}")
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=text)
    subsetter.subset(font)
    subset.save_font(font, str(out / "dejavu-sans-mono.woff2"), options)
    shutil.copyfile(LICENCE, out / "dejavu-licence.txt")


if __name__ == "__main__":
    main()
