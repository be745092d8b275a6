"""In WebKit, the page once opened plays with its server gone and takes a new build at its
next load: Safari's service worker and caches, as a phone keeps the game. Without DevTools
the network cannot be cut, so the server goes away instead (test_offline does both in
Chromium)."""
import shutil
import tempfile
import unittest
from pathlib import Path

from pagetest import board, browser, webkit

make_worker = browser.build_tool("make_worker")  # what the build runs
TEMPLATE = browser.WEB / "page" / "sw.js.in"


class OfflineInWebKit(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not (browser.SITE / "sw.js").exists():
            raise unittest.SkipTest(f"no browser build in {browser.SITE} (scripts/test builds it)")
        cls.site = Path(tempfile.mkdtemp(prefix="vantelo-site-"))
        shutil.copytree(browser.SITE, cls.site, dirs_exist_ok=True)
        cls.driver = webkit.webkit()

    @classmethod
    def tearDownClass(cls):
        webkit.quit(cls.driver)
        shutil.rmtree(cls.site, ignore_errors=True)

    def kept(self, after=None):
        """The build kept whole by the worker (see browser.kept_whole)."""
        got = browser.kept_whole(self.driver, make_worker.page_files(self.site) + ["version.json"], after)
        self.assertTrue(got, browser.kept(self.driver))
        return got

    def plays_a_roll(self, page):
        """A reload, as a player does, plays a roll."""
        self.driver.refresh()
        page.wait(board.window_up, 20, "the window")
        page.click(board.NEXT_X, board.BUTTONS_MID)  # "Commencer"
        s = page.wait_roll_over()
        self.assertTrue(2 <= board.pips(s, 0) + board.pips(s, 1) <= 12, s.dump())

    def test_plays_without_its_server_and_takes_a_new_build(self):
        server = browser.Server(self.site)
        page = webkit.Page(self.driver, server.up())
        try:
            page.open()
            first = self.kept()
            server.down()
            self.plays_a_roll(page)
            self.assertIsNone(self.driver.execute_script("return window.vanteloNext || null"))

            # A rebuild with one file changed: the first load with the server back shows it,
            # and the new worker keeps it in a cache of its own, the old one dropped.
            with open(self.site / "page.js", "a", encoding="utf-8") as f:
                f.write("\nwindow.vanteloNext = 'the next build';\n")
            make_worker.write(self.site, TEMPLATE)
            server.up()
            page.open()
            self.assertEqual(self.driver.execute_script("return window.vanteloNext"), "the next build")
            self.kept(after=first)

            server.down()
            self.plays_a_roll(page)
            self.assertEqual(self.driver.execute_script("return window.vanteloNext"), "the next build")
        finally:
            if server.server:
                server.server.server_close()


if __name__ == "__main__":
    unittest.main()
