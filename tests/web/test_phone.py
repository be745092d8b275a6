"""The page on a phone: Chromium's mobile emulation with touch, the game played by taps,
the screen's size in both orientations, and the page never zoomed or scrolled."""
import unittest

from pagetest import board, browser, case, touch
from pagetest.board import BUTTONS_MID, BUTTONS_TOP, DICE_LEFT, NEXT_X, QUIT_X, choice, shutter_open

# The page's sound contexts, and the tones they were given.
AUDIO = """
window.__contexts = [];
window.__tones = 0;
const Real = window.AudioContext;
window.AudioContext = class extends Real {
  constructor(...args) { super(...args); window.__contexts.push(this); }
  createOscillator() { window.__tones++; return super.createOscillator(); }
};
window.__mouse = 0;
for (const type of ['mousedown', 'mouseup', 'click'])
  addEventListener(type, e => { if (e.target.closest && e.target.closest('#screen')) window.__mouse++; });
"""

QUIT = (QUIT_X + 4, BUTTONS_MID)
NEXT = (NEXT_X + 3, BUTTONS_MID)
DICE = (DICE_LEFT + 3, BUTTONS_MID)


class Taps(case.PageTest):
    def setUp(self):
        super().setUp()
        touch.emulate(self.page, *touch.LANDSCAPE)
        self.script = self.page.cdp("Page.addScriptToEvaluateOnNewDocument", source=AUDIO)["identifier"]

    def tearDown(self):
        self.page.cdp("Page.removeScriptToEvaluateOnNewDocument", identifier=self.script)
        touch.desktop(self.page)
        super().tearDown()

    def still(self):
        self.assertEqual(touch.view(self.page), touch.STILL)

    def audio(self):
        return self.driver.execute_script("return [window.__contexts.map(c => c.state), window.__tones]")

    # "2 joueurs", "Commencer", the shutters of the dice total, "Dés", "Suivant": all by taps,
    # and the game goes as it does with the mouse.
    def test_a_turn_played_by_taps(self):
        p = self.open()
        b = touch.boxes(p)
        s = b["screen"]
        self.assertTrue(s["left"] >= 0 and s["top"] >= 0 and s["right"] <= b["vw"] and s["bottom"] <= b["vh"], b)
        self.still()
        self.assertEqual(self.audio(), [[], 0])
        touch.tap(p, *board.option(2))
        p.wait(lambda s: board.option_set(s, 2) and not board.option_set(s, 1), 10, "2 joueurs chosen")
        touch.tap(p, *NEXT)
        p.wait(lambda s: board.in_game(s) and s.at(*board.player_label(2)) == "Joueur 2:", 10, "the game")
        s = p.wait_roll_over()
        # The tap was the gesture that lets the page sound: the roll was heard.
        states, tones = self.audio()
        self.assertEqual(states, ["running"])
        self.assertGreaterEqual(tones, 20)
        closed = 0
        # A rare run of dice leaves no choice after the first roll: then the turn ends there.
        for _ in range(2):
            total = board.pips(s, 0) + board.pips(s, 1)
            pick = choice(total, board.open_shutters(s))
            if not pick:
                break
            for k in pick:
                touch.tap(p, board.shutter_left(k) + 2, board.SHUTTER_CAPTION)
            p.wait(lambda s: not any(shutter_open(s, k) for k in pick) and
                   board.focused_at(s, DICE_LEFT, BUTTONS_TOP), 10, f"shutters {pick} closed")
            closed += sum(pick)
            touch.tap(p, *DICE)
            s = p.wait_roll_over()
            self.still()
        self.assertGreater(closed, 0, "no shutter was closed by a tap")
        touch.tap(p, *NEXT)
        p.wait(lambda s: board.player(s) == "2" and board.score(s, 1) == 45 - closed, 20, "player 2's turn")
        p.wait_roll_over()
        self.still()
        self.assertEqual(self.driver.execute_script("return window.__mouse"), 0,
                         "the browser made mouse events of the taps")

    # A finger that lands on "Quitter" and leaves it before lifting lets it go, wherever it
    # lifts: a press outside the screen that is only released on it does not quit either.
    # A tap on it then quits.
    def test_a_finger_sliding_off_quitter_does_not_quit(self):
        p = self.open()

        def below_screen():
            b = touch.boxes(p)
            return ((b["screen"]["left"] + b["screen"]["right"]) / 2, (b["screen"]["bottom"] + b["vh"]) / 2)

        def cancelled():
            touch.finger(p, "touchStart", p.cell_point(*QUIT))
            touch.finger(p, "touchCancel")

        ends = {
            "an empty cell of the window": lambda: touch.slide(p, p.cell_point(*QUIT), p.cell_point(40, 8)),
            "the desktop": lambda: touch.slide(p, p.cell_point(*QUIT), p.cell_point(2, 12)),
            "Commencer": lambda: touch.slide(p, p.cell_point(*QUIT), p.cell_point(*NEXT)),
            "below the screen": lambda: touch.slide(p, p.cell_point(*QUIT), below_screen()),
            "nowhere (cancelled)": cancelled,
        }
        for name, off in ends.items():
            with self.subTest(lifted=name):
                off()
                p.mouse("mousePressed", *below_screen())
                p.mouse("mouseReleased", *p.cell_point(*QUIT))
                p.handled()
                self.assertIsNone(p.over_text())
                self.assertFalse(board.in_game(p.screen()), "Commencer was pressed")
        self.still()
        touch.tap(p, *QUIT)
        self.assertTrue(browser.wait_until(lambda: p.over_text(), 10), p.screen().dump())

    def test_a_mouse_still_selects_the_screen_text(self):
        p = self.open()
        y = board.DATE_ROW
        date = p.screen().at(board.DATE_LEFT, y, 10)
        # From the left of the first cell: its middle is as near the next one.
        a, b = p.cell_point(board.DATE_LEFT - 0.25, y), p.cell_point(board.DATE_LEFT + 10, y)
        p.mouse("mousePressed", *a)
        for i in range(1, 6):
            self.driver.execute_cdp_cmd("Input.dispatchMouseEvent", {
                "type": "mouseMoved", "x": a[0] + (b[0] - a[0]) * i / 5, "y": a[1], "button": "left", "buttons": 1})
        p.mouse("mouseReleased", *b)
        selected = self.driver.execute_script("return getSelection().toString()")
        self.assertIn(date.strip()[:5], selected)


class Sizes(case.PageTest):
    def tearDown(self):
        touch.desktop(self.page)
        super().tearDown()

    def check_fits(self, portrait_hint, keyboard=False):
        b = touch.boxes(self.page)
        s, vw, vh = b["screen"], b["vw"], b["vh"]
        self.assertTrue(s["left"] >= 0 and s["top"] >= 0 and s["right"] <= vw and s["bottom"] <= vh, b)
        self.assertAlmostEqual(s["left"], vw - s["right"], delta=1, msg="centred")
        ratio = (s["height"] / 25) / (s["width"] / 80)
        self.assertTrue(1.85 < ratio < 2.1, b)
        # The line about Alt+F4 and Alt+Space only once a key said there is a keyboard.
        if keyboard:
            self.assertIsNotNone(b["hint"], b)
        else:
            self.assertIsNone(b["hint"], b)
        self.assertIsNotNone(b["contrast"], b)
        lines = [line for line in (b["hint"], b["turn"], b["contrast"]) if line]
        self.assertEqual(b["turn"] is not None, portrait_hint, b)
        for line in lines:
            # Under the screen, whole, inside the window.
            self.assertGreaterEqual(line["top"], s["bottom"], b)
            self.assertLessEqual(line["bottom"], vh, b)
            self.assertTrue(line["left"] >= 0 and line["right"] <= vw and not line["cut"], b)
        if portrait_hint:
            self.assertGreater(s["width"], 0.9 * vw, b)
            self.assertEqual(b["turn"]["text"], "Tournez le téléphone : on joue mieux en largeur.")
        else:
            last = max([line["bottom"] for line in lines] + [s["bottom"]])
            self.assertTrue(s["width"] > 0.9 * vw or last > 0.9 * vh, b)
        self.assertEqual(touch.view(self.page), touch.STILL)

    def test_the_screen_fits_phones_and_tablets(self):
        for width, height, scale, portrait_hint in (
                (844, 390, 3, False),   # a phone held sideways
                (390, 844, 3, True),    # upright
                (360, 740, 4, True),    # a narrow one
                (667, 375, 2, False),
                (1024, 768, 2, False),  # a tablet
                (768, 1024, 2, False),  # upright: wide enough to read
        ):
            with self.subTest(size=(width, height)):
                touch.emulate(self.page, width, height, scale)
                self.open()
                self.check_fits(portrait_hint)

    # A tablet's keyboard, or a phone's: its first key shows the line, which fits too.
    def test_a_key_shows_the_keyboard_line(self):
        for size, portrait_hint in ((touch.PORTRAIT, True), (touch.LANDSCAPE, False), ((1024, 768), False)):
            with self.subTest(size=size):
                touch.emulate(self.page, *size)
                self.open()
                self.check_fits(portrait_hint)
                self.page.key("Tab")
                browser.wait_until(lambda: touch.boxes(self.page)["hint"], 5)
                self.check_fits(portrait_hint, keyboard=True)

    def test_a_computer_shows_the_keyboard_line_at_once(self):
        self.open()
        hint = touch.boxes(self.page)["hint"]
        self.assertIsNotNone(hint)
        self.assertIn("Alt+F4", hint["text"])

    def test_turning_the_phone_refits_the_screen(self):
        touch.emulate(self.page, *touch.LANDSCAPE)
        self.open()
        for size, portrait_hint in ((touch.PORTRAIT, True), (touch.LANDSCAPE, False)):
            touch.emulate(self.page, *size)
            # The page refits at the browser's resize event, a frame after the new size.
            browser.wait_until(lambda: (touch.boxes(self.page)["turn"] is not None) == portrait_hint, 5)
            self.page.frame()
            self.check_fits(portrait_hint)


if __name__ == "__main__":
    unittest.main()
