"""What every browser test starts from: the build's site served on 127.0.0.1 and one
headless Chromium per test class, with a new page for each test."""
import unittest

from pagetest import browser, player

SITE = browser.SITE


class PageTest(unittest.TestCase):
    width, height = 1280, 800

    @classmethod
    def setUpClass(cls):
        if not (SITE / "vantelo.wasm").exists():
            raise unittest.SkipTest(f"no browser build in {SITE} (scripts/test builds it)")
        cls._serving = browser.serve(SITE)
        cls.base = cls._serving.__enter__()
        cls.driver = browser.chromium(cls.width, cls.height)

    @classmethod
    def tearDownClass(cls):
        browser.quit(cls.driver)
        cls._serving.__exit__(None, None, None)

    def setUp(self):
        self.page = player.Page(self.driver, self.base)

    def tearDown(self):
        # Back to one tab for the next test.
        handles = self.driver.window_handles
        for h in handles[1:]:
            self.driver.switch_to.window(h)
            self.driver.close()
        self.driver.switch_to.window(handles[0])

    def open(self, path=""):
        return self.page.open(path)

    def alive(self, p):
        """The program still takes input: Esc ends it."""
        self.assertIsNone(p.over_text())
        p.key("Escape")
        self.assertTrue(browser.wait_until(lambda: p.over_text(), 20), p.screen().dump())
