#!/usr/bin/python3
"""The page's font: DejaVu Sans Mono cut down to what the screen and the page show
(code page 850's glyphs and the page's own French lines), as WOFF2, with its licence.

    make_font.py OUT_DIR
"""
import shutil
import sys
from pathlib import Path

SOURCE = Path("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf")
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
    missing = sorted({c for c in text if ord(c) not in font.getBestCmap()})
    if missing:
        sys.exit(f"make_font.py: {SOURCE.name} lacks {' '.join(missing)}")
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=text)
    subsetter.subset(font)
    subset.save_font(font, str(out / "dejavu-sans-mono.woff2"), options)
    shutil.copyfile(LICENCE, out / "dejavu-licence.txt")


if __name__ == "__main__":
    main()
