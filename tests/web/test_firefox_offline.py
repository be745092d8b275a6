"""In Firefox, the page once opened plays with its server gone and takes a new build at its
next load: Firefox's service worker and caches. The server goes away rather than the
network (test_offline cuts the network in Chromium)."""
import unittest

from pagetest import browser, firefox, offline

make_worker, TEMPLATE = offline.make_worker, offline.TEMPLATE
NEXT_STYLE = "return getComputedStyle(document.documentElement).getPropertyValue('--vantelo-next').trim()"


class OfflineInFirefox(offline.SiteCopyTest):
    start = staticmethod(firefox.firefox)
    stop = staticmethod(firefox.quit)

    def test_plays_without_its_server_and_takes_a_new_build(self):
        server = browser.Server(self.site)
        page = firefox.Page(self.driver, server.up())
        try:
            page.open()
            first = self.kept()
            server.down()
            self.plays_a_roll(page)
            self.assertIsNone(self.driver.execute_script("return window.vanteloNext || null"))

            # A rebuild with a script and the stylesheet changed: the first load with the server
            # back shows both, and the new worker keeps them in a cache of its own.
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


if __name__ == "__main__":
    unittest.main()
