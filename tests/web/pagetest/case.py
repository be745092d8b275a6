"""What every browser test starts from: the build's site served on 127.0.0.1 and one
browser per test class, with a new page for each test. The browser is headless Chromium,
WebKit where VANTELO_ENGINE=webkit (pagetest.webkit), or Firefox where VANTELO_ENGINE=firefox
(pagetest.firefox)."""
import os
import unittest

from pagetest import browser, player

SITE = browser.SITE
ENGINE = os.environ.get("VANTELO_ENGINE", "chromium")


class PageTest(unittest.TestCase):
    width, height = 1280, 800
    engine = ENGINE
    # Scripts that every page of a test runs before its own (a recorder of its tones, say).
    before_load = ()

    @classmethod
    def setUpClass(cls):
        if cls.engine == "webkit":
            from pagetest import webkit  # its selenium settings only where it runs
            cls._browser, cls._page, start = webkit, webkit.Page, webkit.webkit
        elif cls.engine == "firefox":
            from pagetest import firefox
            cls._browser, cls._page, start = firefox, firefox.Page, firefox.firefox
        elif cls.engine == "chromium":
            cls._browser, cls._page, start = browser, player.Page, browser.chromium
        else:
            raise ValueError(f"VANTELO_ENGINE={cls.engine}: chromium, webkit or firefox")
        if not (SITE / "vantelo.wasm").exists():
            raise unittest.SkipTest(f"no browser build in {SITE} (scripts/test builds it)")
        cls._serving = browser.serve(SITE)
        cls.base = cls._serving.__enter__()
        try:
            cls.driver = start(cls.width, cls.height)
        except BaseException:
            cls._serving.__exit__(None, None, None)
            raise

    @classmethod
    def tearDownClass(cls):
        cls._browser.quit(cls.driver)
        cls._serving.__exit__(None, None, None)

    def setUp(self):
        self.page = self._page(self.driver, self.base)
        self._before = [self.page.cdp("Page.addScriptToEvaluateOnNewDocument", source=s)["identifier"]
                        for s in self.before_load]

    def tearDown(self):
        for script in self._before:
            self.page.cdp("Page.removeScriptToEvaluateOnNewDocument", identifier=script)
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
