#!/usr/bin/python3
"""The installed page's icons: the game's first die as its window's table describes it
(its frame's size, the pips its face shows, its colours on the window's, in the page's
palette), drawn as its screen draws it (box-drawing frame, "*" pips) in the page's font;
the tab's small icons drawn pixel by pixel, the same face, where a font's "*" would blur away.

    make_icons.py OUT_DIR [WINDOW_TABLE PALETTE]   (src/shell/fenetre.cpp, page/vantelo.css)
"""
import re
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
WINDOW_TABLE = HERE.parents[2] / "src" / "shell" / "fenetre.cpp"
PALETTE = HERE / "page" / "vantelo.css"
FONT = Path("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf")
# DejaVu Sans Mono in font units: a cell's advance, and ascent + descent, the row that
# joins the box-drawing lines (as the page sizes its rows).
UNITS, ADVANCE, ROW = 2048, 1233, 2384
FRAME_NAME, PIP_NAME = "DE1", "d1nbr"
# file, side in pixels, the die's share of the side: a maskable icon keeps it inside the
# circle that launchers may cut out.
ICONS = [("icon-192.png", 192, 0.84), ("icon-512.png", 512, 0.84), ("icon-maskable-512.png", 512, 0.62)]
SUPERSAMPLE = 4
# The tab's icons: 16 pixels on a grid of 16, doubled for 32. The frame's inside is 12
# pixels square, each pip 2 × 2 at the middle of its cell's share of it.
SMALL = [("icon-16.png", 16), ("icon-32.png", 32)]
FRAME = (1, 14)

# A row of the window's table: name, index, kind, container, left, top, width, height,
# caption, enabled, visible, tab index, tab stop, back, fore.
TABLE_ROW = re.compile(r'\{"(\w+)",\s*\d+,\s*\w+,\s*"(\w*)",\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+),\s*'
                       r'"([^"]*)",\s*[TF],\s*([TF]),\s*\d+,\s*[TF],\s*(\d+),\s*(\d+)')


class Die:
    """The die as the window starts with it: lines of text, and the colours of its frame,
    its pips and the window around it."""

    def __init__(self, table, palette):
        colours = {int(n): tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))
                   for n, h in re.findall(r"--c(\d+):\s*#([0-9A-Fa-f]{6})", palette)}
        rows = {}
        for name, inside, left, top, width, height, caption, visible, back, fore in TABLE_ROW.findall(table):
            rows.setdefault(name, []).append(dict(inside=inside, left=int(left), top=int(top), width=int(width),
                                                  height=int(height), caption=caption, visible=visible == "T",
                                                  back=int(back), fore=int(fore)))
        window = re.search(r"\bf\.BackColor\s*=\s*(\d+);", table)
        frame = rows.get(FRAME_NAME, [None])[0]
        pips = [p for p in rows.get(PIP_NAME, []) if p["inside"] == FRAME_NAME and p["visible"]]
        if not (window and frame and pips and colours):
            raise ValueError(f"no {FRAME_NAME} with its {PIP_NAME} pips, or no window colour or palette")
        w, h = frame["width"], frame["height"]
        inner = [[" "] * (w - 2) for _ in range(h - 2)]
        for p in pips:
            inner[p["top"]][p["left"]] = p["caption"]
        self.lines = ["┌" + "─" * (w - 2) + "┐"] + ["│" + "".join(r) + "│" for r in inner] + ["└" + "─" * (w - 2) + "┘"]
        self.pips = [(p["left"], p["top"]) for p in pips]
        self.inner = (w - 2, h - 2)
        self.window, self.face = colours[int(window.group(1))], colours[frame["back"]]
        self.ink, self.pip_ink = colours[frame["fore"]], colours[pips[0]["fore"]]


def die_icon(die, side, share):
    from PIL import Image, ImageDraw, ImageFont

    big = side * SUPERSAMPLE
    cols, rows = len(die.lines[0]), len(die.lines)
    cell_w = big * share / cols
    row_h = cell_w * ROW / ADVANCE
    font = ImageFont.truetype(str(FONT), round(row_h * UNITS / ROW))
    left, top = (big - cols * cell_w) / 2, (big - rows * row_h) / 2
    image = Image.new("RGB", (big, big), die.window)
    draw = ImageDraw.Draw(image)
    draw.rectangle([left, top, left + cols * cell_w - 1, top + rows * row_h - 1], fill=die.face)
    for y, line in enumerate(die.lines):
        for x, ch in enumerate(line):
            ink = die.pip_ink if (x - 1, y - 1) in die.pips else die.ink
            draw.text((left + x * cell_w, top + y * row_h), ch, font=font, fill=ink, anchor="la")
    return image.resize((side, side), Image.LANCZOS)


def small_icon(die, side):
    from PIL import Image, ImageDraw

    image = Image.new("RGB", (16, 16), die.window)
    draw = ImageDraw.Draw(image)
    lo, hi = FRAME
    draw.rectangle([lo, lo, hi, hi], fill=die.ink)
    draw.rectangle([lo + 1, lo + 1, hi - 1, hi - 1], fill=die.face)
    room = hi - lo - 1
    for col, row in die.pips:
        x = lo + round((col + 0.5) * room / die.inner[0])
        y = lo + round((row + 0.5) * room / die.inner[1])
        draw.rectangle([x, y, x + 1, y + 1], fill=die.pip_ink)
    return image.resize((side, side), Image.NEAREST)


def main():
    if len(sys.argv) not in (2, 4):
        sys.exit(__doc__)
    try:
        import PIL  # noqa: F401
    except ImportError as e:
        sys.exit(f"make_icons.py: {e}: install python3-pil (scripts/deps web)")
    out = Path(sys.argv[1])
    table, palette = map(Path, sys.argv[2:4]) if len(sys.argv) == 4 else (WINDOW_TABLE, PALETTE)
    try:
        die = Die(table.read_text(encoding="utf-8"), palette.read_text(encoding="utf-8"))
    except (OSError, ValueError, KeyError, IndexError) as e:
        sys.exit(f"make_icons.py: cannot read the die from {table} and {palette}: {e}")
    out.mkdir(parents=True, exist_ok=True)
    for name, side, share in ICONS:
        die_icon(die, side, share).save(out / name, optimize=True)
    for name, side in SMALL:
        small_icon(die, side).save(out / name, optimize=True)


if __name__ == "__main__":
    main()
