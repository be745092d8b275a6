"""In WebKit and in Firefox (VANTELO_ENGINE), the page once opened plays with its server gone
and takes a new build at its next load: their service workers and caches, as a phone keeps the
game, and a damaged copy mends itself. Without DevTools the network cannot be cut, so the
server goes away instead (test_offline does both in Chromium)."""
import os
import unittest

from pagetest import browser, damage, firefox, offline, webkit

make_worker, TEMPLATE = offline.make_worker, offline.TEMPLATE
NEXT_STYLE = "return getComputedStyle(document.documentElement).getPropertyValue('--vantelo-next').trim()"
# The engine's start, end and page.
ENGINES = {"webkit": (webkit.webkit, webkit.quit, webkit.Page),
           "firefox": (firefox.firefox, firefox.quit, firefox.Page)}
ENGINE = ENGINES.get(os.environ.get("VANTELO_ENGINE", ""))


@unittest.skipIf(ENGINE is None, "VANTELO_ENGINE=webkit or firefox: Chromium's own is test_offline")
class ServerGone(offline.SiteCopyTest, damage.Mending):
    start, stop, Page = (staticmethod(f) for f in ENGINE) if ENGINE else (None, None, None)

    def test_plays_without_its_server_and_takes_a_new_build(self):
        server = browser.Server(self.site)
        page = self.Page(self.driver, server.up())
        try:
            page.open()
            first = self.kept()
            server.down()
            self.plays_a_roll(page)
            self.assertIsNone(self.driver.execute_script("return window.vanteloNext || null"))

            # A rebuild with a script and the stylesheet changed: the first load with the server
            # back shows both (WebKit answers a script's or a stylesheet's preload with the copy
            # it had), and the new worker keeps them in a cache of its own, the old one dropped.
            with open(self.site / browser.PAGE_JS, "a", encoding="utf-8") as f:
                f.write("\nwindow.vanteloNext = 'the next build';\n")
            with open(self.site / "vantelo.css", "a", encoding="utf-8") as f:
                f.write("\n:root { --vantelo-next: 1; }\n")
            make_worker.write(self.site, TEMPLATE)
            server.up()
            page.open()
            self.assertEqual(self.driver.execute_script("return window.vanteloNext"), "the next build")
            self.assertEqual(self.driver.execute_script(NEXT_STYLE), "1")
            self.kept(after=first)

            server.down()
            self.plays_a_roll(page)
            self.assertEqual(self.driver.execute_script("return window.vanteloNext"), "the next build")
        finally:
            if server.server:
                server.server.server_close()

    def test_a_damaged_copy_mends_itself(self):
        # A kept file gone bad: with the server there the next load plays, the file fetched
        # again; with it gone the page says the copy is damaged, and plays once it is back.
        server = browser.Server(self.site)
        page = self.Page(self.driver, server.up())
        try:
            page.open()
            self.kept()
            self.mends_each_damage(page, server)
        finally:
            if server.server:
                server.server.server_close()


if __name__ == "__main__":
    unittest.main()
