#!/usr/bin/python3
"""The installed page's icons: a framed picture of the program's cells (such as a die),
as a command of the program prints it, drawn as its screen draws it (box-drawing frame, marks)
in the page's font and palette on the colour around it; the tab's small icons drawn pixel by
pixel, each mark inside the frame a dot, where a font's "*" would blur away.

    make_icons.py OUT_DIR PALETTE FONT_METRICS COMMAND...   (page/vantelo.css, font.json)

COMMAND prints the picture as JSON: {"around": colour, "rows": [text...], "attrs":
[[attribute...]...]}, colours 0-15 and attributes background * 16 + foreground; the frame is
the picture's border, the marks what is not blank inside it.
"""
import json
import re
import subprocess
import sys
from pathlib import Path

# file, side in pixels, the picture's share of the side: a maskable icon keeps it inside the
# circle that launchers may cut out.
ICONS = [("icon-192.png", 192, 0.84), ("icon-512.png", 512, 0.84), ("icon-maskable-512.png", 512, 0.62)]
SUPERSAMPLE = 4
# The tab's icons: 16 pixels on a grid of 16, doubled for 32. The frame's inside is 12
# pixels square, each mark 2 × 2 at the middle of its cell's share of it.
SMALL = [("icon-16.png", 16), ("icon-32.png", 32)]
FRAME = (1, 14)


class Picture:
    """The picture: lines of text, and the colours of its frame, its marks and around it."""

    def __init__(self, picture, palette):
        # The default palette, the first of the stylesheet's: later ones are for those who ask
        # for more contrast.
        colours = {}
        for n, h in re.findall(r"--c(\d+):\s*#([0-9A-Fa-f]{6})", palette):
            colours.setdefault(int(n), tuple(int(h[i:i + 2], 16) for i in (0, 2, 4)))
        self.lines, attrs = picture["rows"], picture["attrs"]
        w, h = len(self.lines[0]), len(self.lines)
        if h < 3 or w < 3 or any(len(r) != w for r in self.lines) or [len(a) for a in attrs] != [w] * h:
            raise ValueError("the picture is no rectangle of cells with a frame")
        self.marks = [(x - 1, y - 1) for y in range(1, h - 1) for x in range(1, w - 1) if self.lines[y][x] != " "]
        if not self.marks:
            raise ValueError("nothing inside the frame")
        self.inner = (w - 2, h - 2)
        self.window = colours[picture["around"]]
        self.face, self.ink = colours[attrs[0][0] >> 4], colours[attrs[0][0] & 15]
        x, y = self.marks[0]
        self.mark_ink = colours[attrs[y + 1][x + 1] & 15]


def large_icon(picture, metrics, side, share):
    from PIL import Image, ImageDraw, ImageFont

    big = side * SUPERSAMPLE
    cols, rows = len(picture.lines[0]), len(picture.lines)
    cell_w = big * share / cols
    row_h = cell_w * metrics["row"] / metrics["advance"]
    font = ImageFont.truetype(metrics["file"], round(row_h * metrics["unitsPerEm"] / metrics["row"]))
    left, top = (big - cols * cell_w) / 2, (big - rows * row_h) / 2
    image = Image.new("RGB", (big, big), picture.window)
    draw = ImageDraw.Draw(image)
    draw.rectangle([left, top, left + cols * cell_w - 1, top + rows * row_h - 1], fill=picture.face)
    for y, line in enumerate(picture.lines):
        for x, ch in enumerate(line):
            ink = picture.mark_ink if (x - 1, y - 1) in picture.marks else picture.ink
            draw.text((left + x * cell_w, top + y * row_h), ch, font=font, fill=ink, anchor="la")
    return image.resize((side, side), Image.LANCZOS)


def small_icon(picture, side):
    from PIL import Image, ImageDraw

    image = Image.new("RGB", (16, 16), picture.window)
    draw = ImageDraw.Draw(image)
    lo, hi = FRAME
    draw.rectangle([lo, lo, hi, hi], fill=picture.ink)
    draw.rectangle([lo + 1, lo + 1, hi - 1, hi - 1], fill=picture.face)
    room = hi - lo - 1
    for col, row in picture.marks:
        x = lo + round((col + 0.5) * room / picture.inner[0])
        y = lo + round((row + 0.5) * room / picture.inner[1])
        draw.rectangle([x, y, x + 1, y + 1], fill=picture.mark_ink)
    return image.resize((side, side), Image.NEAREST)


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    try:
        import PIL  # noqa: F401
    except ImportError as e:
        sys.exit(f"make_icons.py: {e}: install python3-pil (scripts/deps web)")
    out, palette, metrics = map(Path, sys.argv[1:4])
    command = sys.argv[4:]
    run = subprocess.run(command, stdout=subprocess.PIPE, text=True, encoding="utf-8")
    if run.returncode:
        sys.exit(f"make_icons.py: {' '.join(command)} failed ({run.returncode})")
    try:
        picture = Picture(json.loads(run.stdout), palette.read_text(encoding="utf-8"))
        metrics = json.loads(metrics.read_text(encoding="utf-8"))
    except (OSError, ValueError, KeyError, IndexError, TypeError) as e:
        sys.exit(f"make_icons.py: cannot read the picture of {' '.join(command)} or {palette}: {e}")
    out.mkdir(parents=True, exist_ok=True)
    for name, side, share in ICONS:
        large_icon(picture, metrics, side, share).save(out / name, optimize=True)
    for name, side in SMALL:
        small_icon(picture, side).save(out / name, optimize=True)


if __name__ == "__main__":
    main()
