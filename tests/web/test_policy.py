"""The page under the policy that serve.py sends and the page declares: it loads, installs
and plays without one refusal, and the policy is in force; its files come compressed."""
import unittest

from pagetest import board, browser, case

WATCH = """
window.__refused = [];
document.addEventListener('securitypolicyviolation',
  e => window.__refused.push(e.effectiveDirective + ' ' + e.blockedURI));
"""


class Policy(case.PageTest):
    def refused(self):
        return self.driver.execute_script("return window.__refused")

    def test_the_page_plays_within_its_policy(self):
        script = self.page.cdp("Page.addScriptToEvaluateOnNewDocument", source=WATCH)["identifier"]
        try:
            p = self.open()
            p.key("Enter")
            p.wait(board.in_game, 10, "the game")
            p.wait_roll_over()
            self.assertTrue(browser.wait_until(lambda: browser.controlled(self.driver), 20), "no worker")
            self.assertEqual(self.page.cdp("Page.getAppManifest")["errors"], [])
            self.assertTrue(self.driver.execute_script(
                "return document.fonts.check('16px \"VANTELO Mono\"') && "
                "[...document.fonts].some(f => f.family.includes('VANTELO') && f.status === 'loaded')"))
            self.assertEqual(self.refused(), [])
            # Nor an inline script or a style attribute in the page as it is served.
            html = (case.SITE / "index.html").read_text(encoding="utf-8")
            self.assertNotRegex(html, r"<script(?![^>]*\bsrc=)[^>]*>")
            self.assertNotRegex(html, r"\sstyle=")
            self.assertNotRegex(html, r"\son[a-z]+=")

            sizes = self.driver.execute_script("""
                const out = {};
                for (const r of performance.getEntriesByType('resource'))
                  out[new URL(r.name).pathname.slice(1)] = [r.encodedBodySize, r.decodedBodySize];
                return out;""")
            for name in ("vantelo.wasm", "vantelo.js", browser.PAGE_JS, "vantelo.css"):
                with self.subTest(compressed=name):
                    wire, whole = sizes[name]
                    self.assertLess(wire, whole / 2, sizes)

            # What the page does not need is refused: an inline style, here.
            self.driver.execute_script("document.body.insertAdjacentHTML('beforeend', '<i style=\"color: red\"></i>')")
            self.assertTrue(browser.wait_until(lambda: self.refused(), 5))
            self.assertTrue(self.refused()[0].startswith("style-src"), self.refused())
        finally:
            self.page.cdp("Page.removeScriptToEvaluateOnNewDocument", identifier=script)


if __name__ == "__main__":
    unittest.main()
