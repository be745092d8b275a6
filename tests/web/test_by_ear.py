"""A whole game played through the accessibility tree alone, as a blind player does: the
buttons found by role and name, each roll's result read from the live region, the shutters
closed by their names, the winner read from the box; against the computer until its first
move is heard."""
import re
import time
import unittest

from pagetest import access, board, browser, case

ROLL = re.compile(r"Joueur (\d) : (\d) et (\d), total (\d+)")
COMPUTER_MOVED = re.compile(r"L'ordinateur (ferme|ne peut plus jouer)")
# Every paragraph the live region is given (the sentences of one picture), kept as it comes (the
# region keeps only the last few).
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

    def next_roll(self, seen, timeout=60, stop=lambda heard: False):
        """The next roll's sentence after the first `seen` ones, or the box that ended the game,
        or ("stop", None) once stop(sentences heard) holds."""
        def news():
            heard = self.heard()
            if stop(heard):
                return "stop", None
            rolls = [m for m in map(ROLL.fullmatch, heard[seen:]) if m]
            box = access.find(self.driver, "dialog", "")
            return (rolls[0], len(heard) - len(heard[seen:]) + heard[seen:].index(rolls[0].group(0)) + 1) if rolls \
                else ("box", box) if box else None
        got = browser.wait_until(news, timeout)
        self.assertTrue(got, f"no roll and no box after {self.heard()[seen:]}")
        return got

    def shutters(self):
        """{number: open} as the shutters' names tell."""
        out = {}
        for n in access.tree(self.driver):
            m = re.match(r"Volet (\d), (ouvert|fermé)", n.name) if n.role == "button" else None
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
        """Player 1 closes what fits, once a turn; the others end their turns, the computer
        until its first move is heard. Returns the last box's name and whether the computer
        played."""
        seen, played_by_computer = 0, False
        chosen = 0  # player 1's choices this turn
        while time.monotonic() < deadline:
            what, detail = self.next_roll(seen, stop=lambda heard: ordi and any(map(COMPUTER_MOVED.search, heard)))
            if what == "stop":
                return None, True
            if what == "box":
                return detail.name, played_by_computer
            seen = detail
            player, total = int(what.group(1)), int(what.group(4))
            if player != 1:
                chosen = 0
            if ordi and player == 2:
                played_by_computer = True
                continue  # the computer plays on alone; its sentences come as it does
            # One choice a turn, so that player 1 cannot close all nine before the others play.
            pair = self.choose(total) if player == 1 and not chosen else None
            if not pair:
                self.press("button", "Suivant")
                continue
            chosen += 1
            for k in pair:
                self.assertEqual(self.shutters()[k], True)
                node = self.press("button", f"Volet {k}, ouvert")
                self.assertEqual(node.props.get("keyshortcuts"), f"Alt+{k}")
            # All nine closed ends the game at once: the box is then all there is.
            box = lambda: access.find(self.driver, "dialog", "")
            self.assertTrue(browser.wait_until(
                lambda: box() or all(self.shutters().get(k) is False for k in pair), 10),
                f"shutters {pair} still open: {self.shutters()}")
            if box():
                continue
            self.assertTrue(browser.wait_until(
                lambda: box() or not access.find(self.driver, "button", "Dés").props.get("disabled"), 10))
            if not box():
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
        self.assertIsNotNone(access.find(self.driver, "radiogroup", "Mode de jeu"), access.tree(self.driver))
        while access.focused(self.driver).name != mode:
            p.key("Right")
            self.assertTrue(browser.wait_until(lambda: access.focused(self.driver).props.get("checked") == "true", 5))
        self.press("button", "Commencer")

    def test_a_game_of_two_played_by_ear(self):
        self.start("2 joueurs")
        winner, _ = self.play(False, time.monotonic() + 100)
        # The box is named by what it says, after the sentences that came with it, which the
        # live region does not say as well.
        self.assertRegex(winner or "", r"Le gagnant est le joueur \d !$")
        heard = self.heard()
        self.assertTrue(any("Nouvelle partie, 2 joueurs" in s for s in heard), heard)
        self.assertTrue(any("Fin du tour du joueur 2" in s for s in heard) or
                        winner.startswith("Fin du tour du joueur 2") or winner.startswith("Tous les volets"),
                        (heard, winner))
        for sentence in re.findall(r"Fin du tour du joueur \d : \d+ points, score \d+", winner):
            self.assertFalse([s for s in heard if sentence in s], heard)
        # The box takes the focus on its OK, once the sentences said before it have had their
        # turn; Enter closes it and the board is ready again.
        on_ok = lambda: (lambda f: f and (f.role, f.name) == ("button", "OK"))(access.focused(self.driver))
        self.assertTrue(browser.wait_until(on_ok, 5), access.focused(self.driver))
        self.page.key("Enter")
        self.assertTrue(browser.wait_until(lambda: access.find(self.driver, "button", "Commencer"), 10))

    def test_a_readers_activate_presses_the_control(self):
        """"A propos" opens its boxes, each "OK" goes on to the next, and the focus comes back."""
        self.open()
        access.activate(self.driver, access.find(self.driver, "button", "A propos"))
        texts, made = [], set()
        for _ in range(5):
            box = browser.wait_until(lambda: access.find(self.driver, "dialog", ""), 5)
            if not box:
                break
            # Each box a dialog of its own, named by its title and its message, its OK focused.
            self.assertNotIn(box.backend, made)
            made.add(box.backend)
            texts.append(box.name)
            self.assertTrue(browser.wait_until(lambda: access.focused(self.driver).name == "OK", 5))
            access.activate(self.driver, access.find(self.driver, "button", "OK"))
            browser.wait_until(lambda: (b := access.find(self.driver, "dialog", "")) is None or
                               b.name != texts[-1], 5)
        self.assertEqual(len(texts), 2, texts)
        self.assertIn("VANTELO 1.11", texts[0])
        self.assertIn("12, rue des Volets", texts[1])
        self.assertTrue(browser.wait_until(lambda: access.focused(self.driver).name == "A propos", 5))

    def test_against_the_computer_by_ear(self):
        self.start("VS ordi")
        winner, computer = self.play(True, time.monotonic() + 90)
        self.assertTrue(computer or winner, self.heard())
        self.assertTrue(any("L'ordinateur" in s or "Au tour de l'ordinateur" in s
                            for s in self.heard()), self.heard())


# When each description came, and when each tone was due (the program sends a roll's ahead).
COUNT = """
window.__told = {descriptions: [], tones: []};
const describe = VanteloPage.describe, tone = VanteloPage.tone;
VanteloPage.describe = d => { __told.descriptions.push(performance.now()); describe(d); };
VanteloPage.tone = (hz, ms, inMs) => { __told.tones.push(performance.now() + Math.max(0, inMs || 0)); tone(hz, ms, inMs); };
"""
DIE = re.compile(r"Dé ([12]) : (\d)")


class RollTold(case.PageTest):
    def test_a_roll_is_told_once_its_faces_settle(self):
        """A reader does not follow a roll's faces: no description while they come, and once
        the roll ends the dice's names are the faces on the screen."""
        p = self.open()
        self.page.cdp("Runtime.evaluate", expression=COUNT)
        p.key("Enter")  # "Commencer": the first roll
        s = p.wait_roll_over()
        told = self.driver.execute_script("return __told")
        tones = told["tones"]
        frames = len(tones) // 2  # a tone a die
        self.assertGreaterEqual(frames, 10, told)
        # From the first face to the last, where it was once a frame.
        during = [t for t in told["descriptions"] if tones[0] <= t <= tones[-1]]
        self.assertEqual(during, [], told)

        def faces():
            out = {}
            for n in access.tree(self.driver):
                m = DIE.fullmatch(n.name)
                if m:
                    out[int(m.group(1))] = int(m.group(2))
            return out
        want = {1: board.pips(s, 0), 2: board.pips(s, 1)}
        self.assertTrue(browser.wait_until(lambda: faces() == want, 5), f"{faces()} for {want}: {s.dump()}")

if __name__ == "__main__":
    unittest.main()
