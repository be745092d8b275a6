"""Whole games on the page, by keys and by clicks on cells, read off the screen as a
player would: the dice's pips, the shutters' colours, the focus, the boxes."""
import unittest

from pagetest import board, case
from pagetest.board import BUTTONS_MID, BUTTONS_TOP, DICE_LEFT, NEXT_X, PLAYERS_ROW, choice, shutter_open


class Games(case.PageTest):
    def start_two_players(self):
        p = self.open()
        p.click(*board.option(2))  # "2 joueurs"
        p.wait(lambda s: board.option_set(s, 2) and not board.option_set(s, 1), 10, "2 joueurs chosen")
        return p

    # Player 1 closes shutters, one choice by its digits and one by the mouse, then ends the
    # turn; player 2 ends the turn at once with all nine open: 45 points, the limit, so player
    # 1 wins at the end of the round.
    def test_two_players_by_keys_and_mouse(self):
        p = self.start_two_players()
        by_keys = by_mouse = False
        # A rare run of dice can leave no choice before both ways were tried: then another game.
        for _ in range(3):
            if by_keys and by_mouse:
                break
            p.key("Enter")
            p.wait(lambda s: board.in_game(s) and s.at(*board.player_label(2)) == "Joueur 2:", 10, "the game")
            self.assertNotIn("Joueur 3:", p.screen().at(0, PLAYERS_ROW, 80))
            closed = 0
            while True:
                s = p.wait_roll_over()
                self.assertEqual(board.player(s), "1", s.dump())
                total = board.pips(s, 0) + board.pips(s, 1)
                self.assertTrue(2 <= total <= 12, s.dump())
                pick = choice(total, board.open_shutters(s))
                if (by_keys and by_mouse) or not pick:
                    break
                keys = not by_keys
                for k in pick:
                    if keys:
                        p.type(str(k))
                    else:
                        p.click_shutter(k)
                # A complete choice closes its shutters and hands the focus to "Dés".
                p.wait(lambda s: not any(shutter_open(s, k) for k in pick) and
                       board.focused_at(s, DICE_LEFT, BUTTONS_TOP), 10, f"shutters {pick} closed")
                closed += sum(pick)
                if keys:
                    by_keys = True
                else:
                    by_mouse = True
                p.alt("d")
            p.alt("s")
            p.wait(lambda s: board.player(s) == "2" and board.score(s, 1) == 45 - closed, 20, "player 2's turn")
            s = p.wait_roll_over()
            self.assertEqual(board.open_shutters(s), set(range(1, 10)), s.dump())
            p.click(NEXT_X, BUTTONS_MID)  # "Suivant"
            p.wait(lambda s: s.has("Le gagnant est le joueur 1 !"), 20, "the winner")
            p.key("Enter")
            p.wait(lambda s: board.window_up(s) and not s.has("Le gagnant"), 10, "the board back")
            s = p.screen()
            self.assertIn("( ) VS ordi   (•) 2 joueurs", s.at(0, PLAYERS_ROW, 80), s.dump())
            self.assertEqual(board.open_shutters(s), set(), s.dump())
        self.assertTrue(by_keys and by_mouse)

    # Player 1 ends the first turn at once (45 points); the computer then plays player 2's
    # turn alone, a move a second, and wins at the end of the round.
    def test_computer_plays_its_turn(self):
        p = self.open()
        p.key("Enter")  # "VS ordi" is the mode chosen at first
        p.wait_roll_over()
        p.alt("s")
        p.wait(lambda s: board.player(s) == "2", 20, "the computer's turn")
        closed = p.wait(lambda s: board.player(s) == "2" and len(board.open_shutters(s)) < 9, 20,
                        "a computer move")
        self.assertTrue(closed)
        p.wait(lambda s: s.has("Le gagnant est le joueur 2 !"), 60, "the computer's win")
        s = p.screen()
        self.assertEqual(board.score(s, 1), 45, s.dump())
        self.assertLess(board.score(s, 2), 45, s.dump())
        p.key("Enter")
        p.wait(lambda s: board.window_up(s) and not s.has("Le gagnant"), 10, "the board back")

    def test_the_keyboard_alone_chooses_the_mode_and_starts(self):
        p = self.open()
        mode = lambda s: s.at(board.cells("cdoJ", 1).x, PLAYERS_ROW, 56)
        self.assertTrue(mode(p.screen()).startswith("(•) VS ordi"), p.screen().dump())
        # Shift+Tab from "Commencer" back to the option buttons: only the chosen one is a stop.
        stops = 0
        while not self.option_focused(p):
            p.key("Tab", shift=True)
            stops += 1
            self.assertLess(stops, 12, p.screen().dump())
        for key, chosen in (("Right", "2 joueurs"), ("Down", "3 joueurs"), ("Down", "4 joueurs"),
                            ("Up", "3 joueurs"), ("Left", "2 joueurs")):
            p.key(key)
            p.wait(lambda s: f"(•) {chosen}" in mode(s), 10, f"{chosen} after {key}")
        # Back to "Commencer" by Tab, and Space presses the focused button.
        while not board.focused_at(p.screen(), board.cells("btcSuivant").x, BUTTONS_TOP):
            p.key("Tab")
        p.key("Space")
        p.wait(lambda s: board.in_game(s) and s.at(*board.player_label(2)) == "Joueur 2:", 10, "a game of two")

    def option_focused(self, p):
        """A focused option button's caption is in reverse colours, unlike its "( )"."""
        s = p.screen()
        x = board.cells("cdoJ", 1).x
        return s.colour(x + 4, PLAYERS_ROW) != s.colour(x, PLAYERS_ROW)

    def test_about_and_rules_boxes(self):
        p = self.open()
        p.click(board.cells("btcApropos").mid_x, board.cells("btcApropos").mid_y)  # "A propos"
        p.wait(lambda s: s.has(" RÉALISATION: ") and s.has("VANTELO 1.11 Jeu de volets et de dés"), 10, "About")
        p.key("Enter")
        p.wait(lambda s: s.has("L'équipe VANTELO") and s.has("12, rue des Volets"), 10, "the second About box")
        s = p.screen()
        row = next(y for y in range(25) if "OK" in s.text[y] and y > 12)
        p.click(s.text[row].index("OK"), row)
        p.wait(lambda s: not s.has("RÉALISATION") and board.window_up(s), 10, "the window back")
        p.alt("r")
        p.wait(lambda s: s.has(" Règle du jeu ") and s.has("Ce jeu consiste à additionner"), 10, "the rules")
        # While a box is open Esc is the box's, not the window's "Quitter".
        p.key("Escape")
        p.wait(lambda s: not s.has("Règle du jeu") and board.window_up(s), 10, "the window back")
        # F1, the help key, opens the rules too, and the browser's own help stays closed.
        p.key("F1")
        p.wait(lambda s: s.has(" Règle du jeu "), 10, "the rules by F1")
        p.key("Enter")
        p.wait(lambda s: not s.has("Règle du jeu") and board.window_up(s), 10, "the window back")
        self.assertIsNone(p.over_text())


if __name__ == "__main__":
    unittest.main()
