"""A page kept by its service worker always runs one build whole, whatever the network does
while the server moves from one build to the next: two real builds whose programs differ in
their wasm's exports and glue (a mixture of the two stops at once), served by the project's
server with the new build's files slow, failing or hung; a repeat visit asks the network for
one small file; a cache lost under the page comes back; a storage too small is said."""
import shutil
import tempfile
import unittest
from pathlib import Path

from pagetest import board, browser, faults, player

make_worker = browser.build_tool("make_worker")  # what the build runs

TEMPLATE = browser.WEB / "page" / "sw.js.in"
NEXT = browser.SITE.parent / "site-next"

# Which build the page runs: its scripts say its letter; only the second program's glue has
# the stack check.
WHICH = """return [window.vanteloBuild || null, typeof stackCheckInit === 'function']"""
OFFLINE_LINE = "hors ligne"


def marked_copy(site, letter):
    """The build in a folder of its own, its scripts saying `letter`."""
    folder = Path(tempfile.mkdtemp(prefix=f"vantelo-build-{letter}-"))
    shutil.copytree(site, folder, dirs_exist_ok=True)
    with open(folder / browser.PAGE_JS, "a", encoding="utf-8") as f:
        f.write(f"\nwindow.vanteloBuild = '{letter}';\n")
    make_worker.write(folder, TEMPLATE)
    return folder


class Builds(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not (NEXT / "sw.js").exists():
            raise unittest.SkipTest(f"no second browser build in {NEXT} (scripts/test builds it)")
        cls.a = marked_copy(browser.SITE, "A")
        cls.b = marked_copy(NEXT, "B")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.a, ignore_errors=True)
        shutil.rmtree(cls.b, ignore_errors=True)

    def setUp(self):
        # A new profile each time: nothing kept from the test before.
        self.driver = browser.chromium()
        self.server = faults.FaultyServer(self.a)
        self.page = player.Page(self.driver, self.server.up())

    def tearDown(self):
        browser.network(self.driver, online=True)
        browser.quit(self.driver)
        self.server.down()

    def builds(self):
        """{cache: {file: size}} of the kept builds (the record of pages left out)."""
        c = browser.kept(self.driver)
        self.assertIsInstance(c, dict, c)
        return {name: files for name, files in c.items() if name.startswith("vantelo-")}

    def kept_whole(self, site):
        """Until the worker controls the page and keeps `site`'s build whole."""
        files = sorted(make_worker.page_files(site) + ["version.json"])
        name = "vantelo-" + make_worker.build(site, make_worker.page_files(site))["version"]

        def whole():
            if not browser.controlled(self.driver):
                return False
            return sorted(self.builds().get(name, {})) == files

        self.assertTrue(browser.wait_until(whole, 20), browser.kept(self.driver))

    def load(self):
        """A reload as a player does; the page's window up, nothing stopped; which build runs."""
        self.driver.refresh()
        got = browser.wait_until(lambda: self.page.over_text() or board.window_up(self.page.screen(False)), 30)
        self.assertTrue(got, f"{self.driver.current_url}: {self.driver.execute_script('return document.title')}; "
                             f"kept: {browser.kept(self.driver)}")
        self.assertIsNone(self.page.over_text())
        return tuple(self.driver.execute_script(WHICH))

    def plays(self):
        self.page.click(board.NEXT_X, board.BUTTONS_MID)  # "Commencer"
        s = self.page.wait_roll_over()
        self.assertTrue(2 <= board.pips(s, 0) + board.pips(s, 1) <= 12, s.dump())

    A, B = ("A", False), ("B", True)

    def test_one_build_whole(self):
        # The next build's program slow, missing, failing or hung: the kept build plays whole;
        # once the next build is all there, the next load plays it, whole. Each build plays
        # a real roll once (a mixture would stop at once, which load() sees).
        cases = [("vantelo.wasm", "slow", 4), ("vantelo.wasm", "status", 404), ("vantelo.wasm", "status", 500),
                 ("vantelo.js", "status", 500), ("vantelo.wasm", "hang", None)]
        for i, (name, kind, arg) in enumerate(cases):
            with self.subTest(file=name, fault=kind, arg=arg):
                if i:
                    self.tearDown()
                    self.setUp()
                self.page.open()
                self.kept_whole(self.a)
                self.server.serve(self.b)
                self.server.fault(name, kind, arg)
                self.assertEqual(self.load(), self.A)
                if not i:
                    self.plays()
                if kind == "slow":
                    # Fetched on in the background meanwhile.
                    self.kept_whole(self.b)
                self.server.heal()
                # A request still hung holds nothing back: the next load is the new build.
                self.assertEqual(self.load(), self.B)
                if not i:
                    self.plays()
                self.kept_whole(self.b)
                self.assertEqual(self.load(), self.B)

    def test_repeat_visit_asks_the_network_for_the_version_only(self):
        self.page.open()
        self.kept_whole(self.a)
        self.server.forget()
        self.assertEqual(self.load(), self.A)
        asked = set(self.server.requests)
        self.assertIn("version.json", asked)
        # The browser checks the worker's own script by itself.
        self.assertLessEqual(asked, {"version.json", "sw.js"}, self.server.requests)

    def test_the_build_lost_under_the_page_comes_back(self):
        self.page.open()
        self.kept_whole(self.a)
        gone = self.driver.execute_async_script(
            "const done = arguments[0];"
            "caches.keys().then(n => Promise.all(n.map(k => caches.delete(k)))).then(() => done(true), done);")
        self.assertTrue(gone)
        self.assertEqual(self.load(), self.A)
        self.kept_whole(self.a)
        self.server.down()
        browser.network(self.driver, online=False)
        self.assertEqual(self.load(), self.A)
        self.plays()

    def offline_line(self):
        return self.driver.execute_script(
            "const p = document.getElementById('offline'); return p && !p.hidden ? p.textContent : null;")

    def test_storage_too_small_is_said_and_leaves_nothing(self):
        origin = self.page.base.rstrip("/")
        self.driver.get(self.page.base + "manifest.webmanifest")  # the origin, before the page
        self.page.cdp("Storage.overrideQuotaForOrigin", origin=origin, quotaSize=50_000)
        try:
            self.page.open()
            line = browser.wait_until(self.offline_line, 20)
            self.assertIn(OFFLINE_LINE, line or "")
            self.assertEqual(self.builds(), {})
            self.plays()
        finally:
            self.page.cdp("Storage.overrideQuotaForOrigin", origin=origin)
        # With room again, the next load keeps it, and says nothing.
        self.assertEqual(self.load(), self.A)
        self.kept_whole(self.a)
        browser.wait_until(lambda: self.offline_line() is None, 5)
        self.assertIsNone(self.offline_line())


if __name__ == "__main__":
    unittest.main()
