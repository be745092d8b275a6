"""The page's first picture is the headless one, in the text-mode palette, and scales."""
import base64
import io
import math
import unittest

from PIL import Image

from pagetest import board, case, screen, touch

BLUE = (0x00, 0x00, 0xAA)
_volets = board.cells("Choix")  # the "Volets" frame, whose right side a seam broke
VOLETS_RIGHT, VOLETS_TOP, VOLETS_BOTTOM = _volets.x + _volets.w - 1, _volets.y, _volets.y + _volets.h - 1


def random_or_dated(x, y):
    return board.inside_die(x, y) or (y == board.DATE_ROW and
                                      board.DATE_LEFT <= x < board.DATE_LEFT + board.DATE_WIDTH)


class FirstPicture(case.PageTest):
    # The picture the tests wait for (board.window_up) and the one the benchmarks time
    # (board.FIRST_PICTURE_JS) is the whole first picture.
    def test_glyphs_and_colours_are_the_headless_ones(self):
        watch = self.page.cdp("Page.addScriptToEvaluateOnNewDocument", source=board.FIRST_PICTURE_JS)["identifier"]
        try:
            self.open()
            timed = self.page.d.execute_script("return window.__pictureText")
        finally:
            self.page.cdp("Page.removeScriptToEvaluateOnNewDocument", identifier=watch)
        s = self.page.screen()
        glyphs, attrs = board.read_golden()
        for seen in (s, screen.Screen([[row, []] for row in timed or []])):
            wrong = [f"{x},{y}: {seen.at(x, y)!r}, want {glyphs[y][x]!r}" for y in range(25) for x in range(80)
                     if not random_or_dated(x, y) and seen.at(x, y) != glyphs[y][x]]
            self.assertEqual(wrong[:20], [], seen.dump())
        self.assertTrue(all(len(row) == 80 for row in s.text), s.dump())
        # Every attribute of the picture, at its first, middle and last cell.
        cells = {}
        for y in range(25):
            for x in range(80):
                cells.setdefault(attrs[y][x], []).append((x, y))
        self.assertGreaterEqual(len(cells), 8)
        for a, where in sorted(cells.items()):
            for x, y in {where[0], where[len(where) // 2], where[-1]}:
                with self.subTest(attr=f"{a:02X}", cell=(x, y)):
                    self.assertEqual(s.colour(x, y), (a & 15, a >> 4))

    def test_one_element_per_row_and_one_per_run(self):
        self.open()
        runs = self.driver.execute_script("""
            return [...document.querySelectorAll('#screen .row')].map(r =>
              [...r.children].map(s => [s.className, s.textContent.length]));""")
        _, attrs = board.read_golden()
        self.assertEqual(len(runs), 25)
        for y, row in enumerate(runs):
            want, x = [], 0
            while x < 80:
                n = 1
                while x + n < 80 and attrs[y][x + n] == attrs[y][x]:
                    n += 1
                want.append([f"f{attrs[y][x] & 15} b{attrs[y][x] >> 4}", n])
                x += n
            self.assertEqual(row, want, f"row {y}")

    def test_a_row_repainted_is_still_one_element_per_run(self):
        # A row keeps its spans from one picture to the next: runs that split, merge, grow or
        # go at its start, middle or end must still leave a span for each run, in order.
        A, B, C = 0x17, 0x4E, 0x70
        pictures = [[(80, A)], [(30, A), (20, B), (30, A)], [(30, A), (5, B), (3, C), (4, B), (8, C), (30, A)],
                    [(30, A), (20, B), (30, A)], [(1, B), (79, A)], [(80, A)], [(79, A), (1, C)],
                    [(10, A), (10, B)] * 4, [(2, B), (76, A), (2, B)], [(40, A), (1, C), (39, B)],
                    [(40, A), (2, B), (1, C), (37, B)], [(40, A), (39, C), (1, B)], [(80, A)]]
        self.open()
        for i, runs in enumerate(pictures):
            attrs = [a for n, a in runs for _ in range(n)]
            text = "".join(chr(ord("a") + (x + i) % 26) for x in range(80))
            got = self.driver.execute_script("""
                VanteloRows.later(0, arguments[0], arguments[1]);
                VanteloRows.flush();
                return [...document.querySelectorAll('#screen .row')[0].children].map(
                  s => [s.className, s.textContent, +s.style.getPropertyValue('--cells')]);""", text, attrs)
            want, x = [], 0
            for n, a in runs:
                want.append([f"f{a & 15} b{a >> 4}", text[x:x + n], n])
                x += n
            self.assertEqual(got, want, f"picture {i}: {runs}")

    def test_the_screen_copies_as_its_rows_of_text(self):
        self.open()
        copied = self.driver.execute_script("""
            const range = document.createRange();
            range.selectNodeContents(document.getElementById('screen'));
            const selection = getSelection();
            selection.removeAllRanges();
            selection.addRange(range);
            return selection.toString();""")
        # WebKit ends the last row with a line break too.
        self.assertEqual(copied.removesuffix("\n").split("\n"), self.page.screen(colours=False).text)

    def test_only_changed_cells_are_rewritten(self):
        self.open()
        # Watch the page for a few clock ticks: only the time of day changes.
        self.driver.execute_script("""
            window.__changed = new Set();
            new MutationObserver(ms => { for (const m of ms) {
              const row = (m.target.nodeType === 3 ? m.target.parentNode : m.target).closest('.row');
              window.__changed.add([...row.parentNode.children].indexOf(row) + ':' + m.type);
            }}).observe(document.getElementById('screen'), {subtree: true, childList: true, characterData: true});""")
        for _ in range(2):
            before = self.page.screen().at(board.DATE_LEFT, board.DATE_ROW, board.DATE_WIDTH)
            self.page.wait(lambda s: s.at(board.DATE_LEFT, board.DATE_ROW, board.DATE_WIDTH) != before, 5,
                           "the clock to tick")
        self.assertEqual(self.driver.execute_script("return [...window.__changed];"), [f"{board.DATE_ROW}:characterData"])

    def test_cells_twice_as_tall_as_wide_and_the_screen_fits_the_window(self):
        for width, height in ((1280, 800), (800, 1000), (1900, 500)):
            with self.subTest(window=(width, height)):
                self.page.cdp("Emulation.setDeviceMetricsOverride", width=width, height=height,
                              deviceScaleFactor=1, mobile=False)
                self.open()
                box = self.driver.execute_script("""
                    const s = document.getElementById('screen').getBoundingClientRect();
                    const h = document.getElementById('hint').getBoundingClientRect();
                    const row = document.querySelector('#screen .row').getBoundingClientRect();
                    // How far each row's box is from the cells it holds: a gap shows the page
                    // behind the last cell, an overshoot cuts it (under half a pixel is
                    // the rounding of the runs' boxes, never a column of pixels).
                    const misfit = Math.max(...[...document.querySelectorAll('#screen .row')].map(r =>
                      Math.abs(r.getBoundingClientRect().width -
                               [...r.children].reduce((w, c) => w + c.getBoundingClientRect().width, 0))));
                    return {misfit, w: s.width, h: s.height, left: s.left, top: s.top, right: s.right, bottom: s.bottom,
                            hintBottom: h.bottom, rowH: row.height, fontReady: document.fonts.check('16px "VANTELO Mono"'),
                            vw: innerWidth, vh: innerHeight};""")
                ratio = (box["h"] / 25) / (box["w"] / 80)
                self.assertTrue(box["fontReady"])
                self.assertTrue(1.85 < ratio < 2.1, box)
                self.assertEqual(box["rowH"], round(box["rowH"]), "whole pixels, for lines that join")
                self.assertLess(box["misfit"], 0.5, box)
                self.assertTrue(box["left"] >= 0 and box["right"] <= box["vw"] and box["top"] >= 0, box)
                self.assertLessEqual(box["hintBottom"], box["vh"], box)
                # Fills one of the two directions: a cell one pixel wider would not fit.
                cell = box["w"] / 80
                self.assertEqual(cell, round(cell), "whole pixels, for edges that line up")
                self.assertTrue((cell + 1) * 80 > box["vw"] - 8 or box["hintBottom"] + 2 * 25 > box["vh"], box)
        self.page.cdp("Emulation.clearDeviceMetricsOverride")

    # Cells of a fraction of a pixel put each run's edge on its own pixel row by row: a
    # notch beside shutters 4 and 8, the frame's right side broken into steps.
    def test_frames_and_buttons_keep_straight_edges(self):
        for width, height, scale, phone in ((1920, 1080, 1, False), (1366, 768, 1, False), (390, 844, 3, True)):
            with self.subTest(window=(width, height, scale)):
                if phone:
                    touch.emulate(self.page, width, height, scale)
                else:
                    self.page.cdp("Emulation.setDeviceMetricsOverride", width=width, height=height,
                                  deviceScaleFactor=scale, mobile=False)
                self.open()
                self.assert_straight_edges(self.device_pixels())
                touch.desktop(self.page)

    def assert_straight_edges(self, shot):
        # On a screen of several device pixels to the page's pixel, a glyph's antialiasing
        # may still differ by one of them from row to row: a third of a pixel, unseen.
        slack = 0 if shot.dpr == 1 else 1

        def straight(edges, what):
            self.assertNotIn(None, edges.values(), f"{what}: a pixel row without it")
            for side in (0, 1):
                xs = {e[side] for e in edges.values()}
                self.assertLessEqual(max(xs) - min(xs), slack, f"{what} in steps (pixel row: columns): {edges}")

        # The frame's side: its columns of ink on each pixel row between its corners, and
        # on into the middle of each corner.
        xs = shot.columns(VOLETS_RIGHT, VOLETS_RIGHT + 1)

        def ink(y):
            inked = [x for x in xs if shot.dark(x, y)]
            return (inked[0], inked[-1]) if inked else None

        straight({y: ink(y) for y in shot.rows_between(VOLETS_TOP + 1, VOLETS_BOTTOM)}, "the frame's side")
        for y in shot.rows_between(VOLETS_TOP + 0.5, VOLETS_BOTTOM + 0.5):
            self.assertIsNotNone(ink(y), f"a gap in the frame's side at pixel row {y}")
        # Each shutter's blue: the same first and last column on each of its pixel rows.
        for k in range(1, 10):
            xs_k = shot.columns(board.shutter_left(k), board.shutter_left(k) + 6)
            edges = {}
            for y in shot.rows_between(board.SHUTTER_TOP, board.SHUTTER_TOP + 3):
                blue = [x for x in xs_k if shot.px(x, y) == BLUE]
                edges[y] = (blue[0], blue[-1]) if blue else None
            straight(edges, f"shutter {k}'s edges")

    def device_pixels(self):
        """The page as the screen shows it, in device pixels, and where the cells fall on it."""
        png = base64.b64decode(self.page.cdp("Page.captureScreenshot", format="png")["data"])
        r = self.driver.execute_script("const r = document.getElementById('screen').getBoundingClientRect();"
                                       "return [r.left, r.top, r.width / 80, r.height / 25, devicePixelRatio];")
        return Shot(Image.open(io.BytesIO(png)).convert("RGB"), *r)


class Shot:
    def __init__(self, image, left, top, cell_w, cell_h, dpr):
        self.image, self.left, self.top, self.cw, self.ch, self.dpr = image, left, top, cell_w, cell_h, dpr

    def px(self, x, y):
        return self.image.getpixel((x, y))

    def dark(self, x, y):
        """Ink of the frame's black on the window's grey, antialiasing's half tones included."""
        return max(self.px(x, y)) < 0x60

    def columns(self, x0, x1):
        """The device pixel columns wholly inside cells x0 to x1 - 1."""
        return range(math.ceil((self.left + x0 * self.cw) * self.dpr - 0.01),
                     math.floor((self.left + x1 * self.cw) * self.dpr + 0.01))

    def rows_between(self, y0, y1):
        """The device pixel rows wholly inside rows y0 to y1 (fractions of a row too)."""
        return range(math.ceil((self.top + y0 * self.ch) * self.dpr - 0.01),
                     math.floor((self.top + y1 * self.ch) * self.dpr + 0.01))


if __name__ == "__main__":
    unittest.main()
