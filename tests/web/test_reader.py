"""The browser's focus as a screen reader follows it: the game's focus at every moment the
player can act, moved once a roll, never onto a disabled control, and moved by the reader
itself in browse mode so that Enter presses what it said; what a key said, heard with the
focus it moves."""
import re
import unittest

from pagetest import access, board, browser, case

# Each focus the page takes and each sentence of the live region, in the order they come.
RECORD = """
window.__events = [];
const region = document.querySelector('[aria-live]');
new MutationObserver(ms => { for (const m of ms) for (const n of m.addedNodes) __events.push(['said', n.textContent]); })
  .observe(region, {childList: true});
document.addEventListener('focusin', e => __events.push(
  ['focus', e.target.getAttribute('aria-label'), e.target.getAttribute('aria-disabled') === 'true']));
"""
LOAD_FOCUS = """window.__focus = [];
document.addEventListener('focusin', e => __focus.push(e.target.getAttribute('role') + ' ' + e.target.getAttribute('aria-label')));"""
ROLL = re.compile(r"Joueur 1 : (\d) et (\d), total (\d+)")


class Reader(case.PageTest):
    """In Chromium and WebKit alike, from the page's elements; what only Chromium's
    accessibility tree tells is Chromium's."""

    def events(self):
        return self.driver.execute_script("return window.__events.splice(0)")

    def focused_name(self):
        return self.driver.execute_script("return document.activeElement.getAttribute('aria-label')")

    def control(self, name):
        """The element of the control named `name`."""
        return self.driver.execute_script(
            "return [...document.querySelectorAll('#a11y [aria-label]')].find(e => e.getAttribute('aria-label') === arguments[0])",
            name)

    def disabled(self, name):
        return self.control(name).get_attribute("aria-disabled") == "true"

    def shutter_focused(self, s):
        k = board.focused_shutter(s)
        return k is not None and (self.focused_name() or "").startswith(f"Volet {k},")

    def test_the_application_takes_the_focus_first(self):
        """Once, as the page comes up: a reader goes into focus mode for the application, and
        stays there for the control that has the game's focus."""
        if self.engine != "chromium":
            self.skipTest("needs a script that runs before the page's own")
        script = self.page.cdp("Page.addScriptToEvaluateOnNewDocument", source=LOAD_FOCUS)["identifier"]
        self.addCleanup(self.page.cdp, "Page.removeScriptToEvaluateOnNewDocument", identifier=script)
        self.open()
        self.assertTrue(browser.wait_until(lambda: self.focused_name() == "Commencer", 5))
        self.assertEqual(self.driver.execute_script("return window.__focus"),
                         ["application VANTELO", "button Commencer"])

    def test_the_focus_moves_once_a_roll_after_its_result(self):
        """From "Commencer" and from "Dés": the focus lands on the shutter the game's focus rests
        on, once, after the roll's sentence, and passes no control on the way."""
        p = self.open()
        self.assertTrue(browser.wait_until(lambda: self.focused_name() == "Commencer", 5))
        self.driver.execute_script(RECORD)
        for how in ("Enter on Commencer", "Alt+D"):
            with self.subTest(how):
                if how == "Alt+D":
                    p.alt("d")
                else:
                    p.key("Enter")
                s = p.wait_roll_over()
                self.assertTrue(browser.wait_until(lambda: self.shutter_focused(p.screen()), 5),
                                (self.focused_name(), s.dump()))
                events = self.events()
                focuses = [e for e in events if e[0] == "focus"]
                self.assertEqual(len(focuses), 1, events)
                self.assertFalse(focuses[0][2], events)
                rolled = [i for i, e in enumerate(events) if e[0] == "said" and ROLL.fullmatch(e[1])]
                self.assertTrue(rolled and rolled[-1] < events.index(focuses[0]), events)
                # A choice, so that "Dés" rolls again.
                m = ROLL.fullmatch(events[rolled[-1]][1])
                pick = board.choice(int(m.group(3)), board.open_shutters(s))
                if not pick:
                    break
                p.type("".join(map(str, pick)))
                self.assertTrue(browser.wait_until(lambda: not self.disabled("Dés"), 10))
                self.assertTrue(browser.wait_until(lambda: self.focused_name() == "Dés", 5), self.focused_name())
                self.events()

    def test_a_focus_whose_control_goes_stays_in_the_application(self):
        """The options go as a game starts: the application holds the focus through the roll,
        never the page itself, and the focus then lands on the shutter."""
        p = self.open()
        self.assertTrue(browser.wait_until(lambda: self.focused_name() == "Commencer", 5))
        self.driver.execute_script("arguments[0].focus()", self.control("2 joueurs"))
        p.wait(lambda s: s.colour(board.cells("cdoJ", 2).x + 4, board.PLAYERS_ROW) !=
               s.colour(board.cells("cdoJ", 2).x, board.PLAYERS_ROW), 10, "2 joueurs focused")
        # The page itself with the focus, seen between two tasks, as a reader would see it.
        self.driver.execute_script(RECORD + "setInterval(() => { if (document.activeElement === document.body && !window.__lost) "
                                   "__events.push(['the page']), window.__lost = true; }, 5);")
        p.key("Enter")
        p.wait_roll_over()
        self.assertTrue(browser.wait_until(lambda: self.shutter_focused(p.screen()), 5))
        focuses = [e[1] if e[0] == "focus" else e[0] for e in self.events() if e[0] != "said"]
        self.assertEqual(len(focuses), 2, focuses)
        self.assertEqual(focuses[0], "VANTELO")
        self.assertRegex(focuses[1], r"^Volet \d, ouvert$")

    def test_a_readers_focus_is_the_games(self):
        """A reader that puts the focus on a button moves the game's focus there: Enter presses
        that button. A disabled one cannot take it."""
        cases = (("Règle", "btcRegle", "Règle du jeu"), ("A propos", "btcApropos", "RÉALISATION:"))
        for name, control, box in cases:
            with self.subTest(name):
                p = self.open()
                self.assertTrue(browser.wait_until(lambda: self.focused_name() == "Commencer", 5))
                # What a reader's focus does: the element's own focus(), no key, no click.
                self.assertTrue(self.disabled("Dés"))
                self.driver.execute_script("arguments[0].focus()", self.control("Dés"))
                self.assertEqual(self.focused_name(), "Commencer")
                self.driver.execute_script("arguments[0].focus()", self.control(name))
                c = board.cells(control)
                p.wait(lambda s: board.focused_at(s, c.x, c.y), 10, f"{name} focused")
                self.assertEqual(self.focused_name(), name)
                p.key("Enter")
                p.wait(lambda s: s.has(box), 10, box)
                self.assertTrue(browser.wait_until(lambda: self.focused_name() == "OK", 5))

    def test_alt_with_a_digit_is_heard_with_the_focus(self):
        """Orca ignores text that comes after Alt with a digit (a change of tab, to it): what the
        shutter's key said is the description of the control the focus moves to, and only
        there."""
        if self.engine != "chromium":
            self.skipTest("needs Chromium's accessibility tree")
        p = self.open()
        self.assertTrue(browser.wait_until(lambda: self.focused_name() == "Commencer", 5))
        self.driver.execute_script(RECORD)
        p.key("Enter")
        s = p.wait_roll_over()
        self.assertTrue(browser.wait_until(lambda: self.shutter_focused(p.screen()), 5))
        total = ROLL.fullmatch([e for e in self.events() if e[0] == "said"][-1][1])
        first = board.choice(int(total.group(3)), board.open_shutters(s))[0]  # the first roll always has one
        self.driver.execute_script("window.__was = document.activeElement;")
        p.alt(str(first))
        # The shutter that closes keeps the focus a moment, named anew, and the application may
        # hold it: the focus has moved once another control has it.
        landed = ("const e = document.activeElement;"
                  "return e === window.__was || e.getAttribute('role') === 'application' ? null"
                  " : e.getAttribute('aria-label');")
        label = browser.wait_until(lambda: self.driver.execute_script(landed), 10)
        self.assertTrue(label)
        # The accessibility tree follows the page's focus a moment later.
        on = lambda: access.focused(self.driver)  # noqa: E731
        self.assertTrue(browser.wait_until(lambda: getattr(on(), "name", None) == label, 5), (label, on()))
        self.assertIn(f"Volet {first} fermé", on().description)
        heard = [e[1] for e in self.events() if e[0] == "said"]
        self.assertFalse([h for h in heard if h.startswith(f"Volet {first}")], heard)

if __name__ == "__main__":
    unittest.main()
