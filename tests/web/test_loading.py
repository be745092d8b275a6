"""A first visit over a bad network, as the project's server shows it: while the page loads
a line says so, and is replaced by the screen; the page asks for every file it needs at once;
a file of the page that fails or never answers is named in the page's message, within the
page's time limit; with JavaScript off, the page's message about it stands alone."""
import threading
import unittest

from pagetest import board, browser, faults, player

LOADING = "Chargement"
NEEDS_JS = "VANTELO a besoin de JavaScript."

# What the page shows of itself, as a reader sees it (hidden elements left out).
VISIBLE = "return document.body.innerText.trim()"
AT = "return location.href === arguments[0]"
LOADED = "return location.href === arguments[0] && document.readyState === 'complete'"
LOADING_LINE = """const p = document.getElementById('loading');
return p && p.checkVisibility() ? p.textContent : null;"""


class Loading(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not (browser.SITE / "vantelo.wasm").exists():
            raise unittest.SkipTest(f"no browser build in {browser.SITE} (scripts/test builds it)")
        cls.driver = faults.chromium()

    @classmethod
    def tearDownClass(cls):
        browser.quit(cls.driver)

    def go(self, server):
        """A first visit (each server is a new origin: nothing kept), without waiting for its
        load, once the page is the new one."""
        base = server.up()
        self.driver.execute_cdp_cmd("Page.navigate", {"url": base})
        self.assertTrue(browser.wait_until(lambda: self.driver.execute_script(AT, base), 20), base)
        return player.Page(self.driver, base)

    def test_a_file_that_fails_is_named(self):
        cases = [(browser.PAGE_JS, "status", 500), ("vantelo.js", "status", 404), ("vantelo.wasm", "status", 404),
                 ("vantelo.js", "hang", None), ("vantelo.wasm", "hang", None), ("vantelo.css", "hang", None),
                 ("vantelo.css", "status", 404)]
        # The page's own words (index.html's #texts) around the file's name; a stylesheet's
        # status is not always known when it fails.
        said = {"hang": "{} : pas de réponse du serveur", "status": "{} n’a pas pu être chargé"}
        for name, kind, arg in cases:
            server = faults.FaultyServer(browser.SITE)
            server.fault(name, kind, arg)
            try:
                with self.subTest(file=name, fault=kind, arg=arg):
                    page = self.go(server)
                    # The page's own limit is below this.
                    text = browser.wait_until(page.over_text, 25)
                    self.assertIsNotNone(text, f"nothing said:\n{self.driver.execute_script(VISIBLE)}")
                    self.assertIn(name, text)
                    self.assertIn(f"{name} : {arg}" if name.endswith(".wasm") and kind == "status"
                                  else said[kind].format(name), text)
                    self.assertIn("Rejouer", text)
                    self.assertEqual(self.driver.execute_script("return document.getElementById('over').className"),
                                     "failure")
                    self.assertIsNone(self.driver.execute_script(LOADING_LINE))
            finally:
                server.down()

    def test_the_page_asks_for_its_files_before_the_loader_has_come(self):
        # The parser stops at loader.js: what it asks for only after it costs a phone a round trip.
        server = faults.FaultyServer(browser.SITE)
        server.fault("loader.js", "hang")
        wanted = {browser.PAGE_JS, "vantelo.js", "vantelo.wasm", "dejavu-sans-mono.woff2"}
        base = server.up()
        # The driver's navigation returns once the page has loaded, after the hang.
        going = threading.Thread(target=self.driver.execute_cdp_cmd, args=("Page.navigate", {"url": base}))
        try:
            going.start()
            asked = browser.wait_until(lambda: wanted <= set(server.requests), 10)
            self.assertTrue(asked, server.requests)
            self.assertIn("loader.js", server.requests)
        finally:
            server.down()
            going.join()

    def test_a_line_says_it_loads_until_the_screen_shows(self):
        server = faults.FaultyServer(browser.SITE)
        server.fault("vantelo.wasm", "slow", 2)
        try:
            page = self.go(server)
            line = browser.wait_until(lambda: self.driver.execute_script(LOADING_LINE), 10)
            self.assertIn(LOADING, line or "")
            self.assertFalse(board.window_up(page.screen(False)))
            page.wait(board.window_up, 20, "the window")
            self.assertIsNone(self.driver.execute_script(LOADING_LINE))
            self.assertIsNone(page.over_text())
        finally:
            server.down()

    def test_without_javascript_the_message_stands_alone(self):
        server = faults.FaultyServer(browser.SITE)
        self.driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": True})
        try:
            base = server.up()
            self.driver.get(base)
            self.assertTrue(browser.wait_until(lambda: self.driver.execute_script(LOADED, base), 20), base)
            self.assertEqual(self.driver.execute_script(VISIBLE), NEEDS_JS)
        finally:
            self.driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": False})
            server.down()


if __name__ == "__main__":
    unittest.main()
