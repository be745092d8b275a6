#!/usr/bin/python3
"""The installed page's icons: one die of the game as its screen draws it (box-drawing
frame, "*" pips, black on white) on the red of its window, in the page's font; the tab's
small icons drawn pixel by pixel, the same face, where a font's "*" would blur away.

    make_icons.py OUT_DIR
"""
import sys
from pathlib import Path

FONT = Path("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf")
# DejaVu Sans Mono in font units: a cell's advance, and ascent + descent, the row that
# joins the box-drawing lines (as the page sizes its rows).
UNITS, ADVANCE, ROW = 2048, 1233, 2384
DIE = ["┌─────────┐",
       "│ *     * │",
       "│    *    │",
       "│ *     * │",
       "└─────────┘"]
RED, WHITE, BLACK = (0xAA, 0x00, 0x00), (0xFF, 0xFF, 0xFF), (0x00, 0x00, 0x00)
# file, side in pixels, the die's share of the side: a maskable icon keeps it inside the
# circle that launchers may cut out.
ICONS = [("icon-192.png", 192, 0.84), ("icon-512.png", 512, 0.84), ("icon-maskable-512.png", 512, 0.62)]
SUPERSAMPLE = 4
# The tab's icons: 16 pixels on a grid of 16, doubled for 32. The frame's inside is 12
# pixels wide, the pips 2 × 2 with the face's five in the die's three rows and columns.
SMALL = [("icon-16.png", 16), ("icon-32.png", 32)]
FRAME = (1, 14)
PIPS = [(3, 3), (11, 3), (7, 7), (3, 11), (11, 11)]


def die_icon(side, share):
    from PIL import Image, ImageDraw, ImageFont

    big = side * SUPERSAMPLE
    cols, rows = len(DIE[0]), len(DIE)
    cell_w = big * share / cols
    row_h = cell_w * ROW / ADVANCE
    font = ImageFont.truetype(str(FONT), round(row_h * UNITS / ROW))
    left, top = (big - cols * cell_w) / 2, (big - rows * row_h) / 2
    image = Image.new("RGB", (big, big), RED)
    draw = ImageDraw.Draw(image)
    draw.rectangle([left, top, left + cols * cell_w - 1, top + rows * row_h - 1], fill=WHITE)
    for y, line in enumerate(DIE):
        for x, ch in enumerate(line):
            draw.text((left + x * cell_w, top + y * row_h), ch, font=font, fill=BLACK, anchor="la")
    return image.resize((side, side), Image.LANCZOS)


def small_icon(side):
    from PIL import Image, ImageDraw

    image = Image.new("RGB", (16, 16), RED)
    draw = ImageDraw.Draw(image)
    lo, hi = FRAME
    draw.rectangle([lo, lo, hi, hi], fill=BLACK)
    draw.rectangle([lo + 1, lo + 1, hi - 1, hi - 1], fill=WHITE)
    for x, y in PIPS:
        draw.rectangle([x, y, x + 1, y + 1], fill=BLACK)
    return image.resize((side, side), Image.NEAREST)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    try:
        import PIL  # noqa: F401
    except ImportError as e:
        sys.exit(f"make_icons.py: {e}: install python3-pil (scripts/deps web)")
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for name, side, share in ICONS:
        die_icon(side, share).save(out / name, optimize=True)
    for name, side in SMALL:
        small_icon(side).save(out / name, optimize=True)


if __name__ == "__main__":
    main()
