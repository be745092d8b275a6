"""How the program ends on the page: every way out, the break key's at any moment included,
clears the screen to the desktop, shows that the game is over and offers to start again; a
failure shows its message over the picture it failed on; never a blank page."""
import shutil
import tempfile
import unittest
from pathlib import Path

from pagetest import board, browser, case
from pagetest.board import BUTTONS_MID, QUIT_X


def quit_button(p):
    p.click(QUIT_X, BUTTONS_MID)


def control_menu_by_mouse(p):
    p.click(board.cells("controlBox").mid_x, board.cells("controlBox").y)  # the [■] box
    p.wait(lambda s: s.has("Fermer") and s.has("Alt+F4"), 10, "the control menu")
    s = p.screen()
    y = next(y for y in range(25) if "Fermer" in s.text[y])
    p.click(s.text[y].index("Fermer"), y)


def control_menu_by_keys(p):
    p.key("Space", alt=True)
    p.wait(lambda s: s.has("Fermer"), 10, "the control menu")
    p.char("f")


WAYS = {
    "Quitter": quit_button,
    "Esc": lambda p: p.key("Escape"),
    # Chromium closes the tab on a real Alt+F4 (so the line under the screen points to the
    # mouse); where the page does get the key, it closes the window.
    "Alt+F4 as the page sees it": lambda p: p.d.execute_script(
        "window.dispatchEvent(new KeyboardEvent('keydown', {key: 'F4', code: 'F4', altKey: true}))"),
    "Alt+Q": lambda p: p.alt("q"),
    "Fermer by the mouse": control_menu_by_mouse,
    "Fermer by keys": control_menu_by_keys,
}


# The break key as the browsers report it: Pause with Ctrl (Chromium, Firefox), Cancel
# (Windows' Ctrl+Break), and Ctrl+C as on a terminal.
BREAK_KEYS = {
    "Ctrl+Pause": lambda p: p.raw_key("Pause", "Pause", 19, ctrl=True),
    "Ctrl+Break": lambda p: p.raw_key("Cancel", "Pause", 3, ctrl=True),
    "Ctrl+C": lambda p: p.char("c", ctrl=True),
}


def in_a_roll(p):
    p.key("Enter")
    p.wait(board.in_game, 10, "the game")


def in_the_rules_box(p):
    p.alt("r")
    p.wait(lambda s: s.has(" Règle du jeu "), 10, "the rules")


def in_the_computers_turn(p):
    p.key("Enter")  # "VS ordi"
    p.wait_roll_over()
    p.alt("s")
    p.wait(lambda s: board.player(s) == "2" and len(board.open_shutters(s)) < 9, 20, "a computer move")


# (where the program is, the key that breaks it)
BREAKS = [
    ("the idle board", "Ctrl+Pause", lambda p: None),
    ("the idle board", "Ctrl+Break", lambda p: None),
    ("the idle board", "Ctrl+C", lambda p: None),
    ("a roll", "Ctrl+Pause", in_a_roll),
    ("the rules box", "Ctrl+Break", in_the_rules_box),
    ("the computer's turn", "Ctrl+C", in_the_computers_turn),
]

# Counts the program's returns to its event loop's wait for input.
COUNT_WAITS = """
window.__waits = 0;
const wait = VanteloPage.waitInput;
VanteloPage.waitInput = function (...args) { window.__waits++; return wait.apply(this, args); };
"""


def desktop(s):
    """Every cell the desktop's shading: no window, box or menu left."""
    return all(row == "░" * 80 for row in s.text) and \
        all(s.colour(x, y) == (8, 0) for y in range(25) for x in range(80))


# What reached the page's scripts uncaught: an end leaves nothing behind. (A size observer
# told again at the next frame is the browser's notice, no failure: loader.js.)
UNCAUGHT = """
window.__uncaught = [];
window.addEventListener('error', e => {
  if (!/^ResizeObserver loop/.test(e.message)) window.__uncaught.push(String(e.message));
});
"""


class Endings(case.PageTest):
    before_load = (UNCAUGHT,)

    def uncaught(self):
        return self.driver.execute_script("return window.__uncaught")

    def test_every_way_out_shows_the_game_over_and_starts_again(self):
        for name, act in WAYS.items():
            with self.subTest(way=name):
                p = self.open()
                act(p)
                self.assertTrue(browser.wait_until(lambda: p.over_text(), 10), p.screen().dump())
                self.assertIn("La partie est terminée.", p.over_text())
                self.assertIn("Rejouer", p.over_text())
                self.assertTrue(desktop(p.screen()), p.screen().dump())
                focused = self.driver.execute_script("return document.activeElement.id")
                self.assertEqual(focused, "again")
                self.assertEqual(self.uncaught(), [])
        # Keys and clicks after the end reach nobody and break nothing; "Rejouer" starts again.
        p.key("Tab")
        p.click(QUIT_X, BUTTONS_MID)
        self.assertIn("La partie est terminée.", p.over_text())
        self.driver.find_element("id", "again").click()
        self.assertTrue(browser.wait_until(lambda: board.window_up(p.screen()) and p.over_text() is None, 10))

    # The break key ends the program from whatever it waits in, inside a handler too: it
    # never gets back to its event loop first.
    def test_the_break_key_ends_at_any_moment(self):
        for moment, key, reach in BREAKS:
            with self.subTest(moment=moment, key=key):
                p = self.open()
                reach(p)
                self.driver.execute_script(COUNT_WAITS)
                BREAK_KEYS[key](p)
                self.assertTrue(browser.wait_until(lambda: p.over_text(), 10), p.screen().dump())
                self.assertIn("La partie est terminée.", p.over_text())
                self.assertEqual(self.driver.execute_script("return window.__waits"), 0,
                                 "the program went back to its event loop before it ended")
                self.assertTrue(desktop(p.screen()), p.screen().dump())
                self.assertEqual(self.uncaught(), [])

    def test_ctrl_c_copies_a_selection_and_the_game_goes_on(self):
        p = self.open()
        # Once the page has put its focus on the game's control, as a player selects after it
        # came up: a focus moved later takes WebKit's selection away.
        self.assertTrue(browser.wait_until(lambda: self.driver.execute_script(
            "return document.activeElement.getAttribute('aria-label') === 'Commencer'"), 5))
        self.driver.execute_script("""
            const range = document.createRange();
            range.selectNodeContents(document.querySelectorAll('#screen .row')[1]);
            getSelection().removeAllRanges();
            getSelection().addRange(range);""")
        p.char("c", ctrl=True)
        self.assertIn("VANTELO", self.driver.execute_script("return String(getSelection())"))
        # Gone before the Tabs that show the game went on: the browser's focus follows the
        # game's, which drops a selection in WebKit.
        self.driver.execute_script("getSelection().removeAllRanges()")
        p.handled()
        self.alive(p)

    def test_ending_during_a_roll(self):
        p = self.open()
        p.key("Enter")
        p.wait(board.in_game, 10, "the game")
        self.assertIsNone(board.focused_shutter(p.screen()), "the roll is still on")
        p.key("Escape")  # waits in the queue until the roll is over, as on the terminal
        self.assertTrue(browser.wait_until(lambda: p.over_text(), 20), p.screen().dump())

    def test_a_page_that_cannot_load_the_program_says_so(self):
        broken = Path(tempfile.mkdtemp(prefix="vantelo-broken-"))
        try:
            for f in browser.SITE.iterdir():
                if f.name != "vantelo.wasm":
                    shutil.copy(f, broken / f.name)
            with browser.serve(broken) as base:
                self.driver.get(base)
                text = browser.wait_until(lambda: self.page.over_text(), 20)
        finally:
            shutil.rmtree(broken, ignore_errors=True)
        self.assertIsNotNone(text, "a blank page")
        self.assertIn("VANTELO s’est arrêté sur une erreur : ", text)
        self.assertIn("Rejouer", text)
        cls = self.driver.execute_script("return document.getElementById('over').className")
        self.assertEqual(cls, "failure")

    def test_a_failure_while_playing_shows_its_message(self):
        p = self.open()
        # The device fails under the running program: its clock goes.
        self.driver.execute_script("VanteloPage.nowMs = () => { throw new Error('horloge perdue'); };")
        text = browser.wait_until(lambda: p.over_text(), 10)
        self.assertIsNotNone(text, p.screen().dump())
        self.assertIn("VANTELO s’est arrêté sur une erreur : ", text)
        self.assertIn("horloge perdue", text)
        self.assertEqual(self.driver.execute_script("return document.getElementById('over').className"), "failure")
        self.assertTrue(board.window_up(p.screen()), "the last picture stays under the message")
        self.assertFalse(desktop(p.screen()))

    def test_from_a_file_the_page_plays_or_says_why_not(self):
        self.driver.get((browser.SITE / "index.html").resolve().as_uri())
        up = browser.wait_until(lambda: board.window_up(self.page.screen()) or self.page.over_text(), 20)
        self.assertTrue(up, "a blank page")
        if self.page.over_text():
            self.assertIn("serveur web", self.page.over_text())


if __name__ == "__main__":
    unittest.main()
