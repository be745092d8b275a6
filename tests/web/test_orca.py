"""The page with a real screen reader, as a blind player has it: Orca with speech-dispatcher
and espeak-ng, the page in a real browser window (Chromium, or Firefox ESR where
VANTELO_ENGINE=firefox) on a private X server, every key a real X key press (xdotool), and
what Orca spoke read back from its log: the boxes read whole; a turn by keys (a refused pair,
a take-back, the right choice and the next roll); a game against the computer to its winner."""
import os
import re
import unittest

from pagetest import browser, orca

ENGINE = os.environ.get("VANTELO_ENGINE", "chromium")
SECONDS = 15  # the longest a sentence may take to come, a roll and Orca's speech included
COMPUTER_SECONDS = 90  # the computer's whole turn

RULES = ("Règle du jeu", "Ce jeu consiste à additionner le résultat des deux dés et à fermer le nombre de volets "
         "adéquats (1 ou 2 volets). Exemple: Si l'on a 5 et 2 aux dés, ce qui donne 7 (5+2=7), on peut fermer les "
         "volets 6 et 1, 5 et 2, 4 et 3 ou le volet 7. Le but du jeu est d'avoir le moins de volets ouverts lorsque "
         "l'on ne peut plus jouer (on ne peut fermer les volets adéquats). Un joueur aura perdu si son score dépasse "
         "45, et qu'aucun autre joueur ne le dépasse pendant le tour. Un joueur qui réussi à fermer tous les volets "
         "pendant son tour a gagné.")
ABOUT = ("RÉALISATION:", "VANTELO 1.11 Jeu de volets et de dés pour deux à quatre joueurs")
AUTHOR = ("RÉALISATION:", "Distribuez ce programme à tous vos amis et à d'autres personnes ! L'auteur ne peut pas "
          "être tenu responsable des problèmes liés à l'utilisation du programme. Si vous voulez me faire pars de "
          "vos remarques, voici mes coordonnés: L'équipe VANTELO 12, rue des Volets 00000 Dé-sur-Table Tel et FAX: "
          "00 00 00 00 00 E-Mail : contact@vantelo.invalid Site Web : http://vantelo.invalid/")
# The boxes, each opened by a key from the board and closed by Enter on its "OK", and the
# control that has the focus then: the one the key pressed, or the one it was on.
BOXES = [("F1", [RULES], "Commencer"), ("alt+r", [RULES], "Règle"), ("alt+p", [ABOUT, AUTHOR], "A propos")]

ROLL = re.compile(r"Joueur (\d) : (\d) et (\d), total (\d+)")
# The computer's turn as it is told, from player 1's "Suivant" to the winner's box; the last
# of its moves either closes the ninth shutter or finds nothing more to close.
COMPUTER_TURN = [
    "Fin du tour du joueur 1 : 45 points, score 45",
    "Au tour de l'ordinateur, joueur 2",
    re.compile(r"Joueur 2 : \d et \d, total \d+"),
    re.compile(r"L'ordinateur ferme (le volet \d|les volets \d et \d)"),
]
COMPUTER_STOPS = ["L'ordinateur ne peut plus jouer", re.compile(r"Fin du tour du joueur 2 : \d+ points, score \d+")]
ALL_CLOSED = ["Tous les volets sont fermés"]
WINNER = "Le gagnant est le joueur 2 !"
# What a reader must not say while the dice roll or the computer plays: the focus gone to
# "Quitter", or to a control that cannot be used then.
WANDERING = re.compile(r"Quitter|grayed|unavailable", re.I)


def words(text):
    """Text as a reader hears it: the box's lines and runs of blanks are one blank each."""
    return " ".join(text.split())


class Reader(unittest.TestCase):
    engine = ENGINE

    @classmethod
    def setUpClass(cls):
        if cls.engine not in orca.BROWSERS:
            raise unittest.SkipTest(f"no reader's test in {cls.engine}: Chromium or Firefox")
        lacking = orca.missing(cls.engine)
        if lacking:
            raise unittest.SkipTest("Orca's desktop needs " + ", ".join(lacking) + " (scripts/deps reader)")
        if not (browser.SITE / "vantelo.wasm").exists():
            raise unittest.SkipTest(f"no browser build in {browser.SITE} (scripts/test builds it)")
        cls._serving = browser.serve(browser.SITE)
        cls.base = cls._serving.__enter__()
        try:
            cls.desktop = orca.Desktop(cls.engine).__enter__()
        except BaseException:
            cls._serving.__exit__(None, None, None)
            raise

    @classmethod
    def tearDownClass(cls):
        cls.desktop.stop()
        cls._serving.__exit__(None, None, None)

    def setUp(self):
        self.load()

    def load(self):
        """The page in a new browser, once Orca has said where its focus is. (Not F5: while
        the page loads again, Orca still speaks of the one that goes.)"""
        d = self.desktop
        d.mark()
        d.open(self.engine, self.base)
        self.hear("Finished loading VANTELO", "that the page has loaded")
        self.hear("Commencer", "the page's first focus, on Commencer")

    def hear(self, what, why, timeout=SECONDS):
        """The first utterance since the mark that has `what` (text or pattern); fails with what
        Orca did say."""
        got = self.desktop.hear(what, timeout)
        if not got:
            Reader.pictures = getattr(Reader, "pictures", 0) + 1
            picture = self.desktop.picture(f"{self.engine}-{Reader.pictures}-{self.id().split('.')[-1]}")
            shown = "" if callable(what) else f" ({getattr(what, 'pattern', what)!r})"
            self.fail(f"Orca never said {why}{shown}; it said: {self.desktop.heard()}"
                      + (f" (the screen: {picture})" if picture else ""))
        return got

    def said_in_order(self, expected, heard):
        """Each of `expected` (texts or patterns) said after the one before, in an utterance of
        its own or with others in one."""
        text, at = "\n".join(heard), 0
        for n, e in enumerate(expected):
            if isinstance(e, re.Pattern):
                m = e.search(text, at)
                found = m.end() if m else None
            else:
                found = text.find(e, at)
                found = None if found < 0 else found + len(e)
            self.assertIsNotNone(found, f"{expected[:n]} were said, then not {getattr(e, 'pattern', e)!r}; "
                                        f"all it said: {heard}")
            at = found

    def test_a_box_is_read_whole(self):
        d = self.desktop
        for n, (key, boxes, back) in enumerate(BOXES):
            with self.subTest(key=key):
                if n:
                    self.load()
                opened = d.mark()
                d.key(key)
                for title, text in boxes:
                    self.hear(lambda s, text=text: words(text) in words(s), f"the text of the box {title} {text[:40]}…")
                    d.quiet()
                    d.mark()
                    d.key("Return")
                focus = d.hear(back, 5)
                said = d.heard(opened)
                self.assertFalse([s for s in said if WANDERING.search(s)], f"said while the box was open: {said}")
                self.assertTrue(focus, f"Orca never said the focus back on {back} once the box was closed: {said}")

    def start(self):
        """A game against the computer, the mode at the start: the first roll's sentence and
        all that was said from "Commencer" to it."""
        d = self.desktop
        d.mark()
        d.key("Return")
        roll = self.hear(ROLL, "player 1's first roll")
        heard = d.heard()
        self.said_in_order(["Nouvelle partie contre l'ordinateur", "Joueur 1 : "], heard)
        return ROLL.search(roll), heard[:heard.index(roll)]

    def test_a_turn_by_keys_is_told(self):
        """A refused pair and a take-back by the shutters' digits and Alt+A, then the right
        choice by Alt and the digits, wherever the focus is, and the next roll by Alt+D."""
        d = self.desktop
        roll, _ = self.start()
        self.hear("Volet 1, ouvert", "the focus on the first shutter, where the roll puts it")
        total = int(roll.group(4))
        first = next(k for k in (4, 2, 3, 5) if k != total)
        second = next(k for k in (5, 3, 6, 7) if k not in (first, total) and first + k != total)
        steps = [
            (str(first), f"Volet {first} fermé, en attente du second volet"),
            (str(second), f"Paire {first} et {second} refusée, volet {first} rouvert"),
            (str(first), f"Volet {first} fermé, en attente du second volet"),
            ("alt+a", f"Volet {first} rouvert"),
        ]
        if total <= 9:
            steps.append((f"alt+{total}", f"Volet {total} fermé"))
        else:
            steps += [(f"alt+{total - 9}", f"Volet {total - 9} fermé, en attente du second volet"),
                      ("alt+9", f"Volets {total - 9} et 9 fermés")]
        for key, sentence in steps:
            d.quiet()
            d.mark()
            d.key(key)
            self.hear(sentence, f"what {key} did after {roll.group(0)}")
        d.quiet()
        d.mark()
        d.key("alt+d")
        again = self.hear(ROLL, "the next roll")
        rolling = d.heard()[:d.heard().index(again)]
        self.assertFalse([s for s in rolling if WANDERING.search(s)], f"said during the roll: {rolling}")

    def test_the_computer_plays_to_the_winner(self):
        """Player 1 ends his first turn at once, 45: the computer, under it after its turn,
        wins at the round's end."""
        d = self.desktop
        _, rolling = self.start()
        self.assertFalse([s for s in rolling if WANDERING.search(s)], f"said during the first roll: {rolling}")
        d.mark()
        d.key("alt+s")
        # The turn's end, then the winner's box, not long after it.
        self.hear(re.compile("Fin du tour du joueur 2|Tous les volets sont fermés|" + WINNER), "the turn's end",
                  COMPUTER_SECONDS)
        self.hear(WINNER, "the winner")
        heard = d.heard()
        with self.subTest("the turn told in order"):
            end = ALL_CLOSED if any(ALL_CLOSED[0] in s for s in heard) else COMPUTER_STOPS
            self.said_in_order(COMPUTER_TURN + end + [WINNER], heard)
        with self.subTest("the focus stays on the board"):
            turn = heard[next((i for i, s in enumerate(heard) if "Au tour de l'ordinateur" in s), 0):]
            self.assertFalse([s for s in turn if WANDERING.search(s)], f"said during the computer's turn: {turn}")
        with self.subTest("Enter closes the box, the board is ready for a new game"):
            d.mark()
            d.key("Return")
            self.hear("Commencer", "the focus back on Commencer", 5)


if __name__ == "__main__":
    unittest.main()
