"""The tab's small icons show the die's five pips, where the large icon scaled down to 16
pixels was a white box on red; and the page links them by size, so the browser picks them."""
import os
import re
import unittest
from pathlib import Path

from PIL import Image

SITE = Path(os.environ.get("VANTELO_SITE", Path(__file__).resolve().parents[2] / "build/web/site"))


def dark_blobs(image):
    """Dark regions not joined to the image's border: the pips inside the die's frame."""
    image = image.convert("L")
    w, h = image.size
    dark = {(x, y) for y in range(h) for x in range(w) if image.getpixel((x, y)) < 64}
    blobs, seen = 0, set()
    for start in dark:
        if start in seen:
            continue
        stack, region = [start], []
        seen.add(start)
        while stack:
            x, y = stack.pop()
            region.append((x, y))
            for n in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                if n in dark and n not in seen:
                    seen.add(n)
                    stack.append(n)
        frame = any(x in (0, 1, w - 1, w - 2) or y in (0, 1, h - 1, h - 2) for x, y in region)
        blobs += not frame
    return blobs


class SmallIcons(unittest.TestCase):
    def test_each_small_icon_shows_five_pips(self):
        for name, side in (("icon-16.png", 16), ("icon-32.png", 32)):
            with self.subTest(name), Image.open(SITE / name) as image:
                self.assertEqual(image.size, (side, side))
                self.assertEqual(dark_blobs(image), 5)

    def test_the_page_links_them_by_size(self):
        html = (SITE / "index.html").read_text(encoding="utf-8")
        for name, side in (("icon-16.png", 16), ("icon-32.png", 32)):
            self.assertRegex(html, rf'<link rel="icon" href="{re.escape(name)}" sizes="{side}x{side}"')


if __name__ == "__main__":
    unittest.main()
