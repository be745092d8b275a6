"""What the offline tests of both engines share: a copy of the built site that a test may
rebuild, one browser for the class, the build the worker keeps whole, and a roll played
after a reload."""
import shutil
import tempfile
import unittest
from pathlib import Path

from pagetest import board, browser

make_worker = browser.build_tool("make_worker")  # what the build runs
TEMPLATE = browser.WEB / "page" / "sw.js.in"


class SiteCopyTest(unittest.TestCase):
    start = staticmethod(browser.chromium)  # the browser, a module's function
    stop = staticmethod(browser.quit)

    @classmethod
    def setUpClass(cls):
        if not (browser.SITE / "sw.js").exists():
            raise unittest.SkipTest(f"no browser build in {browser.SITE} (scripts/test builds it)")
        cls.site = Path(tempfile.mkdtemp(prefix="vantelo-site-"))
        shutil.copytree(browser.SITE, cls.site, dirs_exist_ok=True)
        cls.driver = cls.start()

    @classmethod
    def tearDownClass(cls):
        cls.stop(cls.driver)
        shutil.rmtree(cls.site, ignore_errors=True)

    def caches(self):
        return browser.kept(self.driver)

    def kept(self, after=None):
        """The build kept whole by the worker (see browser.kept_whole)."""
        got = browser.kept_whole(self.driver, make_worker.page_files(self.site) + ["version.json"], after)
        self.assertTrue(got, self.caches())
        return got

    def plays_a_roll(self, page):
        """A reload, as a player does, plays a roll."""
        self.driver.refresh()
        page.wait(board.window_up, 20, "the window")
        page.click(board.NEXT_X, board.BUTTONS_MID)  # "Commencer"
        s = page.wait_roll_over()
        self.assertTrue(2 <= board.pips(s, 0) + board.pips(s, 1) <= 12, s.dump())
