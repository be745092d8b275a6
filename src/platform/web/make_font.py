#!/usr/bin/python3
"""The page's font: DejaVu Sans Mono cut down to what the screen and the page show
(code page 850's glyphs and the page's own French lines), as WOFF2, with its licence; it
must have the metrics of font.json, which the page sizes its cells by.

    make_font.py OUT_DIR
"""
import json
import shutil
import sys
from pathlib import Path

METRICS = json.loads((Path(__file__).resolve().parent / "font.json").read_text(encoding="utf-8"))
SOURCE = Path(METRICS["file"])
LICENCE = Path("/usr/share/doc/fonts-dejavu-core/copyright")
# Code page 850 as a text-mode screen shows it, control bytes included.
CONTROL_GLYPHS = "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂"
PAGE_EXTRA = "«»’…–—"


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    try:
        from fontTools import subset
        import brotli  # noqa: F401  (WOFF2 needs it)
    except ImportError as e:
        sys.exit(f"make_font.py: {e}: install python3-fonttools and python3-brotli (scripts/deps web)")
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    text = bytes(range(32, 127)).decode("ascii") + bytes(range(128, 256)).decode("cp850")
    text += CONTROL_GLYPHS + PAGE_EXTRA + "\u00a0"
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
