"""The page in a tab put away, frozen or behind another, and in a second tab: its timers
catch up, the clock is on time again, and each tab's program goes on."""
import datetime
import time
import unittest

from pagetest import board, case, player


class HiddenTab(case.PageTest):
    def test_a_tab_put_away_during_a_roll_catches_up(self):
        def frozen(p):
            p.cdp("Page.setWebLifecycleState", state="frozen")
            time.sleep(3)
            p.cdp("Page.setWebLifecycleState", state="active")

        def behind_another_tab(p):
            # Chromium hides the first tab, and its timers run late, at most once a second.
            first = self.driver.current_window_handle
            self.driver.switch_to.new_window("tab")
            time.sleep(3)
            self.driver.close()
            self.driver.switch_to.window(first)

        home = self.driver.current_window_handle
        for put_away in (frozen, behind_another_tab):
            with self.subTest(put_away.__name__):
                # A tab of its own: the driver's lifecycle state stays with the tab it was set on.
                self.driver.switch_to.new_window("tab")
                p = self.open()
                self.driver.execute_script("""window.__seen = [];
                    document.addEventListener('visibilitychange', () => __seen.push(document.visibilityState));""")
                p.key("Enter")
                p.wait(board.in_game, 10, "the game")
                self.assertIsNone(board.focused_shutter(p.screen()))
                put_away(p)
                if put_away is behind_another_tab:
                    self.assertEqual(self.driver.execute_script("return __seen"), ["hidden", "visible"])
                p.wait_roll_over()
                p.wait(self.clock_now, 10, "the clock on time")
                self.alive(p)
                self.driver.close()
                self.driver.switch_to.window(home)

    @staticmethod
    def clock_now(s):
        """The clock shows the time of day, within a tick of its timer."""
        shown = s.at(board.DATE_LEFT, board.DATE_ROW, board.DATE_WIDTH).split()[-1]
        now = datetime.datetime.now()
        try:
            t = datetime.datetime.combine(now.date(), datetime.time.fromisoformat(shown))
        except ValueError:
            return False
        return abs((now - t).total_seconds()) < 2.5

    # A second tab of the page is a second program of its own; the first one's roll goes on
    # behind it.
    def test_a_second_tab(self):
        p = self.open()
        first = self.driver.current_window_handle
        p.key("Enter")
        p.wait(board.in_game, 10, "the game")
        self.driver.switch_to.new_window("tab")
        second = player.Page(self.driver, self.base).open()
        second.click(*board.option(2))
        second.key("Enter")
        s = second.wait_roll_over()
        self.assertEqual(s.at(*board.player_label(2)), "Joueur 2:", s.dump())
        time.sleep(1.5)
        self.driver.switch_to.window(first)
        # The first tab's roll finished behind the second; its game goes on.
        s = p.wait_roll_over()
        pick = board.choice(board.pips(s, 0) + board.pips(s, 1), board.open_shutters(s))
        p.type("".join(map(str, pick)))
        p.wait(lambda s: not any(board.shutter_open(s, k) for k in pick), 10, f"shutters {pick} closed")
        self.alive(p)
        self.driver.switch_to.window(self.driver.window_handles[1])
        self.assertIsNone(second.over_text())
        self.alive(second)


if __name__ == "__main__":
    unittest.main()
