"""What a player may throw at the page: keys it does not know, other keyboard layouts, key
repeat, clicks outside the screen, tiny windows.
Each does what the terminal does, or nothing, and the page never stays stuck."""
import unittest

from pagetest import board, browser, case
from pagetest.board import BUTTONS_MID, QUIT_X


def picture(s):
    """The screen without the clock line."""
    return [row for y, row in enumerate(s.text) if y != board.DATE_ROW]


def focus(s):
    """Where the double border of the focused button is."""
    return next(((x, y) for y in range(25) for x in range(80) if s.at(x, y) == "╔"), None)


class BadInput(case.PageTest):
    def test_keys_the_page_does_not_know_change_nothing(self):
        p = self.open()
        self.driver.execute_script("window.__same = 1")
        before = picture(p.screen())
        for key, code in (("F2", "F2"), ("F12", "F12"), ("Dead", "BracketLeft"), ("Unidentified", ""),
                          ("AudioVolumeUp", "AudioVolumeUp"), ("Shift", "ShiftLeft"), ("Alt", "AltLeft"),
                          ("CapsLock", "CapsLock"), ("ContextMenu", "ContextMenu")):
            p.raw_key(key, code)
        for c in ("€", "😀", "ŝ"):  # nothing code page 850 has
            p.char(c, code="KeyE")
        p.char("v", ctrl=True)  # the browser's paste (Ctrl+C is the break key: test_endings)
        p.char(",", code="Comma", alt=True)
        p.key("Left", alt=True)  # the browser's Back: taken by the page, meaningless to the game
        p.key("Enter", alt=True)
        p.handled()
        self.assertEqual(self.driver.execute_script("return window.__same"), 1, "the page was left")
        self.assertEqual(picture(p.screen()), before)
        self.assertEqual(self.driver.execute_script("return [scrollX, scrollY]"), [0, 0])
        self.alive(p)

    def test_alt_takes_the_letter_of_any_layout(self):
        cases = (
            # key typed, physical key, what shows
            ("p", "KeyP", " RÉALISATION: "),   # QWERTY
            ("r", "KeyR", " Règle du jeu "),
            ("π", "KeyP", " RÉALISATION: "),   # macOS: Alt changes the character
            ("з", "KeyP", " RÉALISATION: "),   # Russian: the Latin letter of the key
            ("P", "KeyP", " RÉALISATION: "),   # Shift held
        )
        for key, code, shows in cases:
            with self.subTest(key=key, code=code):
                p = self.open()
                p.char(key, code=code, alt=True)
                p.wait(lambda s: s.has(shows), 10, shows)
                p.key("Escape")
        # AZERTY: the key marked Q is KeyA; Alt+Q is still "Quitter".
        p = self.open()
        p.char("q", code="KeyA", alt=True)
        self.assertTrue(browser.wait_until(lambda: p.over_text(), 10), p.screen().dump())

    def test_alt_digit_closes_a_shutter_on_an_azerty_keyboard(self):
        p = self.open()
        p.key("Enter")
        s = p.wait_roll_over()
        pick = board.choice(board.pips(s, 0) + board.pips(s, 1), board.open_shutters(s))
        self.assertTrue(pick, s.dump())
        azerty = "&é\"'(-è_ç"
        for k in pick:
            p.char(azerty[k - 1], code=f"Digit{k}", alt=True)
        p.wait(lambda s: not any(board.shutter_open(s, k) for k in pick), 10, f"shutters {pick} closed")

    def test_key_repeat_is_each_a_key(self):
        p = self.open()
        # The Tab stops, one press at a time.
        stops = [focus(p.screen())]
        while True:
            p.key("Tab")
            p.wait(lambda s: focus(s) != stops[-1], 10, "the focus to move")
            if focus(p.screen()) == stops[0]:
                break
            stops.append(focus(p.screen()))
        self.assertGreaterEqual(len(stops), 3, stops)
        # Held down: the first press, repeats, then the key let go.
        presses = len(stops) + 2
        p.raw_key("Tab", "Tab", 9)
        for _ in range(presses - 1):
            p.key("Tab", repeat=True)
        p.wait(lambda s: focus(s) == stops[presses % len(stops)], 10, f"the focus {presses} stops on")
        # Held during a roll: the presses wait their turn; the game goes on.
        p.alt("c")
        p.wait(board.in_game, 10, "the game")
        for _ in range(30):
            p.char("5", repeat=True)
        p.wait_still(picture, 1.0, 60.0)  # the screen but its clock line
        self.alive(p)

    def test_clicks_outside_the_screen_reach_nothing(self):
        p = self.open()
        before = picture(p.screen())
        box = self.driver.execute_script("const r = document.getElementById('screen').getBoundingClientRect();"
                                         "return [r.left, r.top, r.right, r.bottom, innerWidth, innerHeight];")
        left, top, right, bottom, vw, vh = box
        for x, y in ((1, 1), (vw - 2, vh - 2), (left - 3, top + 10), (right + 3, bottom - 5), (vw / 2, bottom + 8)):
            p.click_at(x, y)
            p.click_at(x, y, button="right")
        qx, qy = p.cell_point(QUIT_X, BUTTONS_MID)
        # Pressed on "Quitter", let go outside: no click, as on the terminal.
        p.mouse("mousePressed", qx, qy)
        p.mouse("mouseReleased", right + 20, qy)
        # The other buttons of the mouse mean nothing to the game.
        p.click(QUIT_X, BUTTONS_MID, button="right")
        p.click(QUIT_X, BUTTONS_MID, button="middle")
        p.handled()
        self.assertEqual(picture(p.screen()), before)
        self.assertIsNone(p.over_text())
        p.click(*board.option(2))  # "2 joueurs" still takes a click
        p.wait(lambda s: board.option_set(s, 2), 10, "2 joueurs chosen")
        p.mouse("mousePressed", right + 20, qy)
        p.mouse("mouseReleased", qx, qy)
        p.handled()
        self.alive(p)

    def test_tiny_windows_during_a_roll(self):
        p = self.open()
        p.key("Enter")
        p.wait(board.in_game, 10, "the game")
        for w, h in ((40, 30), (1, 1), (120, 60), (500, 90)):
            p.cdp("Emulation.setDeviceMetricsOverride", width=w, height=h, deviceScaleFactor=1, mobile=False)
            p.frame()
            scroll = self.driver.execute_script("return [scrollX, scrollY]")
            self.assertEqual(scroll, [0, 0], (w, h))
        p.cdp("Emulation.clearDeviceMetricsOverride")
        s = p.wait_roll_over()
        # The whole board is there, as in a game.
        self.assertTrue(board.window_in_game(s), s.dump())
        # Clicks land on the cells of the new size.
        p.click(QUIT_X, BUTTONS_MID)
        self.assertTrue(browser.wait_until(lambda: p.over_text(), 10), p.screen().dump())


if __name__ == "__main__":
    unittest.main()
