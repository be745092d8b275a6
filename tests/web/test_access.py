"""The page for those who do not see it, or see it badly: played through the accessibility
tree alone, checked by axe-core on each kind of screen, and its pictures under forced colours
and more contrast; and the screen does not move as the page comes up."""
import re
import time
import unittest

from pagetest import access, board, browser, case

ROLL = re.compile(r"Joueur (\d) : (\d) et (\d), total (\d+)")
# Every sentence the live region is given, kept as it comes (the region keeps only the last few).
HEAR = """
window.__heard = [];
const region = document.querySelector('[aria-live]');
new MutationObserver(ms => { for (const m of ms) for (const n of m.addedNodes) __heard.push(n.textContent); })
  .observe(region, {childList: true});
"""


def shortcut(node):
    """The key of a node's aria-keyshortcuts ("Alt+S" -> "s")."""
    return node.props["keyshortcuts"].split("+")[-1].lower()


class Blind(case.PageTest):
    """Only the tree, its names and states, and keys: never a cell."""

    def heard(self):
        return self.driver.execute_script("return window.__heard")

    def press(self, role, name):
        node = access.find(self.driver, role, name)
        self.assertIsNotNone(node, f"no {role} {name!r}: {access.tree(self.driver)}")
        self.assertFalse(node.props.get("disabled"), node)
        self.page.alt(shortcut(node))
        return node

    def next_roll(self, seen, timeout=60):
        """The next roll's sentence after the first `seen` ones, or the box that ended the game."""
        def news():
            heard = self.heard()
            rolls = [m for m in map(ROLL.fullmatch, heard[seen:]) if m]
            box = access.find(self.driver, "alertdialog", "")
            return (rolls[0], len(heard) - len(heard[seen:]) + heard[seen:].index(rolls[0].group(0)) + 1) if rolls \
                else ("box", box) if box else None
        got = browser.wait_until(news, timeout)
        self.assertTrue(got, f"no roll and no box after {self.heard()[seen:]}")
        return got

    def shutters(self):
        """{number: open} as the shutters' names tell."""
        out = {}
        for n in access.tree(self.driver):
            m = re.fullmatch(r"Volet (\d), (ouvert|fermé)", n.name) if n.role == "button" else None
            if m:
                out[int(m.group(1))] = m.group(2) == "ouvert"
        return out

    def choose(self, total):
        """One open shutter of `total`, or two that make it; None when none fits."""
        open_ = [k for k, o in self.shutters().items() if o]
        if total in open_:
            return [total]
        return next(([a, total - a] for a in sorted(open_, reverse=True)
                     if total - a in open_ and total - a != a), None)

    def play(self, ordi, deadline):
        """Player 1 closes what fits; the others end their turns. Returns the last box's text."""
        seen, played_by_computer = 0, False
        while time.monotonic() < deadline:
            what, detail = self.next_roll(seen)
            if what == "box":
                return detail.name, played_by_computer
            seen = detail
            player, total = int(what.group(1)), int(what.group(4))
            if ordi and player == 2:
                played_by_computer = True
                continue  # the computer plays on alone; its sentences come as it does
            pair = self.choose(total) if player == 1 else None
            if not pair:
                self.press("button", "Suivant")
                continue
            for k in pair:
                self.assertEqual(self.shutters()[k], True)
                node = self.press("button", f"Volet {k}, ouvert")
                self.assertEqual(node.props.get("keyshortcuts"), f"Alt+{k}")
            self.assertTrue(browser.wait_until(lambda: all(not self.shutters()[k] for k in pair), 10),
                            f"shutters {pair} still open: {self.shutters()}")
            self.assertTrue(browser.wait_until(
                lambda: not access.find(self.driver, "button", "Dés").props.get("disabled"), 10))
            self.press("button", "Dés")
        return None, played_by_computer

    def start(self, mode):
        p = self.open()
        self.page.cdp("Runtime.evaluate", expression=HEAR)
        self.assertTrue(browser.wait_until(lambda: access.focused(self.driver).name == "Commencer", 10),
                        access.focused(self.driver))
        # Tab until the mode, then the arrows, as a reader hears the focus move.
        for _ in range(20):
            if access.focused(self.driver).role == "radio":
                break
            p.key("Tab")
            time.sleep(0.1)
        self.assertEqual(access.focused(self.driver).name, "VS ordi")
        while access.focused(self.driver).name != mode:
            p.key("Right")
            self.assertTrue(browser.wait_until(lambda: access.focused(self.driver).props.get("checked") == "true", 5))
        self.press("button", "Commencer")

    def test_a_game_of_two_played_by_ear(self):
        self.start("2 joueurs")
        winner, _ = self.play(False, time.monotonic() + 200)
        self.assertRegex(winner or "", r"Le gagnant est le joueur \d !")
        heard = self.heard()
        self.assertIn("Nouvelle partie à 2 joueurs", " ".join(heard))
        self.assertTrue(any(s.startswith("Fin du tour du joueur 2") for s in heard), heard)
        # The box takes the focus on its OK; Enter closes it and the board is ready again.
        focused = access.focused(self.driver)
        self.assertEqual((focused.role, focused.name), ("button", "OK"))
        self.page.key("Enter")
        self.assertTrue(browser.wait_until(lambda: access.find(self.driver, "button", "Commencer"), 10))

    def test_against_the_computer_by_ear(self):
        self.start("VS ordi")
        winner, computer = self.play(True, time.monotonic() + 150)
        self.assertTrue(computer or winner, self.heard())
        self.assertTrue(any(s.startswith("L'ordinateur") or s.startswith("Au tour de l'ordinateur")
                            for s in self.heard()), self.heard())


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
                time.sleep(0.5)
                colours = self.driver.execute_script(CAPTIONS)
                closed, live = colours["Volet 1"], colours["Volet 2"]
                self.assertNotEqual(closed, live, colours)
                self.assertNotEqual(colours["Dés"], colours["Quitter"], colours)
                if "forced_colors" in features:
                    outline = self.driver.execute_script(
                        "const s = getComputedStyle(document.activeElement); return [s.outlineStyle, s.outlineColor]")
                    self.assertEqual(outline[0], "solid")
                    self.assertEqual(outline[1], self.driver.execute_script(SYSTEM, "Highlight"))


# The computed colour of the caption's cell of each button, found by its element's rect.
CAPTIONS = """
const out = {};
const screen = document.getElementById('screen').getBoundingClientRect();
for (const b of document.querySelectorAll('#a11y button')) {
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
