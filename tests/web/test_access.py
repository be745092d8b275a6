"""The page for those who see it badly or read it by ear: axe-core on each kind of screen,
the captions' contrast, the pictures under forced colours and more contrast; and the screen
does not move as the page comes up."""
import time
import unittest

from pagetest import access, board, browser, case

# Each kind of screen, reached by keys.
def first(p):
    pass


def in_game(p):
    p.key("Enter")
    p.wait_roll_over()


def box_open(p):
    p.alt("p")
    p.wait(lambda s: s.has(" OK "), 10, "the box")


def menu_open(p):
    p.key("Space", alt=True)
    p.wait(lambda s: s.has("Fermer"), 10, "the menu")


def ended(p):
    p.key("Escape")
    assert browser.wait_until(lambda: p.over_text(), 10)


SCREENS = {"first": first, "in a game": in_game, "a box": box_open, "the menu": menu_open, "the end": ended}


class Checked(case.PageTest):
    def tearDown(self):
        access.media(self.driver)
        super().tearDown()

    def test_axe_finds_nothing(self):
        for palette, off in (("more", ()), ("no-preference", ("color-contrast",))):
            for name, reach in SCREENS.items():
                with self.subTest(palette=palette, screen=name):
                    access.media(self.driver, prefers_contrast=palette)
                    p = self.open()
                    reach(p)
                    self.assertEqual(access.axe(self.driver, off), [])

    def test_every_caption_reads_under_more_contrast(self):
        """4.5 : 1 or more for every run with a letter or digit, the end box's button too."""
        access.media(self.driver, prefers_contrast="more")
        for name, reach in SCREENS.items():
            with self.subTest(screen=name):
                p = self.open()
                reach(p)
                low = self.driver.execute_script(CONTRAST)
                self.assertEqual(low, [])

    def test_closed_and_disabled_look_closed(self):
        """Under forced colours and more contrast, a closed shutter and a disabled button are not
        coloured as live ones; the focus is drawn in Highlight under forced colours."""
        for features in ({"forced_colors": "active"}, {"prefers_contrast": "more"}):
            with self.subTest(**features):
                access.media(self.driver, **features)
                p = self.open()
                p.key("Enter")
                p.wait_roll_over()
                p.type("1")  # a first shutter: the rest stays open

                def apart():
                    c = self.driver.execute_script(CAPTIONS)
                    return c if c.get("Volet 1") != c.get("Volet 2") else None

                colours = browser.wait_until(apart, 10) or self.driver.execute_script(CAPTIONS)
                closed, live = colours["Volet 1"], colours["Volet 2"]
                self.assertNotEqual(closed, live, colours)
                self.assertNotEqual(colours["Dés"], colours["Quitter"], colours)
                if "forced_colors" in features:
                    highlight = self.driver.execute_script(SYSTEM, "Highlight")
                    for what, el in (("the focus", "document.activeElement"),
                                     ("the current player", "document.querySelector('#a11y [aria-current]')")):
                        with self.subTest(what):
                            outline = self.driver.execute_script(
                                f"const s = getComputedStyle({el}); return [s.outlineStyle, s.outlineColor]")
                            self.assertEqual(outline, ["solid", highlight])


class Contrast(case.PageTest):
    """The switch "Contraste élevé" beside the hint: the high-contrast palette, kept over
    reloads, following prefers-contrast until the player chooses."""

    def tearDown(self):
        access.media(self.driver)
        self.driver.execute_script("try { localStorage.clear(); } catch (e) {}")
        super().tearDown()

    def state(self):
        """(the palette is the high-contrast one, the switch as the accessibility tree has it)"""
        switch = access.find(self.driver, "checkbox", "Contraste élevé")
        more = self.driver.execute_script("return document.documentElement.classList.contains('more')")
        return more, switch.props.get("checked") if switch else None

    def flip(self, p):
        """A click on the switch, as the mouse does: then the focus goes back to the game."""
        r = self.driver.execute_script(
            "const r = document.getElementById('contrast').getBoundingClientRect(); return [r.left, r.top, r.width, r.height];")
        p.click_at(r[0] + 8, r[1] + r[3] / 2)

    def test_the_switch_follows_the_system_until_chosen_and_keeps_the_choice(self):
        access.media(self.driver, prefers_contrast="no-preference")
        p = self.open()
        self.assertEqual(self.state(), (False, "false"))
        access.media(self.driver, prefers_contrast="more")
        self.assertTrue(browser.wait_until(lambda: self.state() == (True, "true"), 5), self.state())
        access.media(self.driver, prefers_contrast="no-preference")
        self.assertTrue(browser.wait_until(lambda: self.state() == (False, "false"), 5), self.state())
        self.flip(p)
        self.assertTrue(browser.wait_until(lambda: self.state() == (True, "true"), 5), self.state())
        # The keys stay the game's: the focus is back on its control, and Tab is its own.
        self.assertTrue(browser.wait_until(lambda: access.focused(self.driver).name == "Commencer", 5))
        p.key("Tab")
        p.wait(lambda s: board.focused_at(s, board.cells("btcQuitter").x, board.BUTTONS_TOP), 5, "Quitter focused")
        for system, want in (("no-preference", True), ("more", True)):
            with self.subTest(system=system, chosen="more"):
                access.media(self.driver, prefers_contrast=system)
                self.open()
                self.assertEqual(self.state(), (want, "true"))
        self.flip(p)  # off, though the system asks for more
        self.assertTrue(browser.wait_until(lambda: self.state() == (False, "false"), 5), self.state())
        self.open()
        self.assertEqual(self.state(), (False, "false"))

    def test_space_on_the_switch_is_the_switchs(self):
        """A reader in browse mode on the switch presses Space: the switch turns, the game does not
        start; Tab after it is the game's."""
        access.media(self.driver, prefers_contrast="no-preference")
        p = self.open()
        self.driver.execute_script("document.getElementById('contrast-more').focus()")
        p.key("Space")
        self.assertTrue(browser.wait_until(lambda: self.state() == (True, "true"), 5), self.state())
        p.key("Tab")
        p.wait(lambda s: board.focused_at(s, board.cells("btcQuitter").x, board.BUTTONS_TOP), 5, "Quitter focused")
        self.assertFalse(board.in_game(p.screen()), p.screen().dump())

    def test_the_switch_works_where_storage_refuses(self):
        script = self.page.cdp("Page.addScriptToEvaluateOnNewDocument", source=REFUSE_STORAGE)["identifier"]
        self.addCleanup(self.page.cdp, "Page.removeScriptToEvaluateOnNewDocument", identifier=script)
        access.media(self.driver, prefers_contrast="no-preference")
        p = self.open()
        self.flip(p)
        self.assertTrue(browser.wait_until(lambda: self.state() == (True, "true"), 5), self.state())
        self.alive(p)


REFUSE_STORAGE = """Object.defineProperty(window, 'localStorage', {get() { throw new DOMException('no', 'SecurityError'); }});"""

# The computed colour of the caption's cell of each button, found by its element's rect.
CAPTIONS = """
const out = {};
const screen = document.getElementById('screen').getBoundingClientRect();
for (const b of document.querySelectorAll('#a11y [role=button]')) {
  const r = b.getBoundingClientRect();
  const x = r.left + r.width / 2, y = r.top + r.height / 2;
  for (const span of document.querySelectorAll('#screen .row span')) {
    const s = span.getBoundingClientRect();
    if (s.left <= x && x < s.right && s.top <= y && y < s.bottom && span.textContent.trim()) {
      out[b.getAttribute('aria-label').split(',')[0]] = getComputedStyle(span).color;
      break;
    }
  }
}
return out;
"""
SYSTEM = """const e = document.createElement('i'); e.style.color = arguments[0]; document.body.appendChild(e);
const c = getComputedStyle(e).color; e.remove(); return c;"""
CONTRAST = """
function lin(c) { c /= 255; return c <= 0.04045 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4); }
function lum(css) { const [r, g, b] = css.match(/[\\d.]+/g).map(Number); return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b); }
function ratio(a, b) { const [x, y] = [lum(a), lum(b)].sort((p, q) => q - p); return (x + 0.05) / (y + 0.05); }
const low = [];
const runs = [...document.querySelectorAll('#screen .row span')].map(s => [s, getComputedStyle(s).backgroundColor]);
const again = document.getElementById('again');
if (!document.getElementById('over').hidden) runs.push([again, getComputedStyle(again).backgroundColor]);
for (const [s, back] of runs) {
  if (!/[\\p{L}\\p{N}]/u.test(s.textContent)) continue;
  const r = ratio(getComputedStyle(s).color, back);
  if (r < 4.5) low.push(s.className + ' ' + JSON.stringify(s.textContent.trim()) + ' ' + r.toFixed(2));
}
if (!document.getElementById('over').hidden) {
  again.focus();
  const ring = ratio(getComputedStyle(again).outlineColor, getComputedStyle(document.getElementById('over')).backgroundColor);
  if (ring < 3) low.push('the ring of Rejouer ' + ring.toFixed(2));
}
return low;
"""


class Steady(case.PageTest):
    def test_nothing_shifts_as_the_page_comes_up(self):
        """The layout shifts of seven loads, as Chromium counts them: none."""
        shifts = []
        for _ in range(7):
            self.open()
            time.sleep(0.5)
            shifts.append(self.driver.execute_async_script("""
                const done = arguments[arguments.length - 1];
                new PerformanceObserver(list => done(list.getEntries().reduce((a, e) => a + e.value, 0)))
                  .observe({type: 'layout-shift', buffered: true});
                setTimeout(() => done(0), 1000);"""))
        self.assertEqual([round(s, 3) for s in shifts], [0] * 7)


if __name__ == "__main__":
    unittest.main()
