"""The page once opened plays without a network, takes a new build at its next load, and
can be installed: its service worker and its manifest, in Chromium, on a copy of the site
served and taken away again as a network comes and goes."""
import json
import shutil
import struct
import tempfile
import unittest
import urllib.parse
import urllib.request
from pathlib import Path

from pagetest import board, browser, damage, faults, offline, player

make_worker, TEMPLATE = offline.make_worker, offline.TEMPLATE


def next_build(site):
    """`site` rebuilt with one file changed: its page says so."""
    with open(site / browser.PAGE_JS, "a", encoding="utf-8") as f:
        f.write("\nwindow.vanteloNext = 'the next build';\n")
    make_worker.write(site, TEMPLATE)


class Offline(offline.SiteCopyTest, damage.Mending):
    def network(self, online):
        browser.network(self.driver, online)

    def fetched(self):
        """What the page fetched to play, as the browser tells it, with the manifest Chromium
        read and the icons it names."""
        urls = self.driver.execute_script(
            "return [location.href, ...performance.getEntriesByType('resource').map(e => e.name)]")
        manifest = self.driver.execute_cdp_cmd("Page.getAppManifest", {})
        urls.append(manifest["url"])
        urls += [urllib.parse.urljoin(manifest["url"], i["src"]) for i in json.loads(manifest["data"])["icons"]]
        names = [urllib.parse.urlsplit(u).path.lstrip("/") or "index.html" for u in urls]
        # The preloaded program is the one the loader takes, not a second download.
        self.assertEqual(names.count("vantelo.wasm"), 1, names)
        return set(names)

    def test_plays_offline_and_takes_a_new_build(self):
        server = browser.Server(self.site)
        page = player.Page(self.driver, server.up())
        try:
            page.open()
            first = self.kept()
            # What the page fetched, and the worker's version file beside it.
            self.assertEqual(sorted(*first.values()), sorted(self.fetched() | {"version.json"}),
                             "kept, and fetched online")
            # No network and no server at all: the kept build plays.
            server.down()
            self.network(online=False)
            self.plays_a_roll(page)
            self.assertIsNone(self.driver.execute_script("return window.vanteloNext || null"))

            # A rebuild with one file changed, and the network back: the first load shows it.
            self.network(online=True)
            next_build(self.site)
            server.up()
            page.open()
            self.assertEqual(self.driver.execute_script("return window.vanteloNext"), "the next build")
            # The new worker keeps it in a cache of its own, and drops the old one.
            self.kept(after=first)

            # And that is what plays offline from then on.
            server.down()
            self.network(online=False)
            self.plays_a_roll(page)
            self.assertEqual(self.driver.execute_script("return window.vanteloNext"), "the next build")
        finally:
            self.network(online=True)
            if server.server:
                server.server.server_close()

    def test_a_damaged_copy_mends_itself(self):
        # A kept file gone bad on the device: online the next load plays, the file fetched again;
        # offline the page says the copy is damaged, no error box, and online again it plays.
        server = browser.Server(self.site)
        page = player.Page(self.driver, server.up())
        try:
            page.open()
            self.kept()
            def worker_stopped():
                self.driver.execute_cdp_cmd("ServiceWorker.enable", {})
                self.driver.execute_cdp_cmd("ServiceWorker.stopAllWorkers", {})
            self.mends_each_damage(page, server, away=lambda: self.network(online=False),
                                   back=lambda: self.network(online=True), worker_stopped=worker_stopped)
        finally:
            self.network(online=True)
            if server.server:
                server.server.server_close()

    def test_a_stalled_version_file_holds_no_load(self):
        # The network slow to name its version, or naming none: the kept build plays at once,
        # and a new build named late shows at the next load, whole.
        for kind, arg in (("slow", 2), ("hang", None)):
            site = Path(tempfile.mkdtemp(prefix="vantelo-site-"))
            shutil.copytree(self.site, site, dirs_exist_ok=True)
            server = faults.FaultyServer(site)
            page = player.Page(self.driver, server.up())
            try:
                with self.subTest(version_file=kind):
                    page.open()
                    first = self.kept()
                    next_build(site)
                    server.fault("version.json", kind, arg)
                    server.forget()
                    self.driver.refresh()
                    page.wait(board.window_up, 20, "the window")
                    self.assertIsNone(self.driver.execute_script("return window.vanteloNext || null"))
                    self.assertNotIn("version.json", server.served, "played before the version came")
                    if kind == "slow":  # named late: fetched for the next load
                        self.kept(after=first)
                    server.heal()
                    page.open()
                    self.assertEqual(self.driver.execute_script("return window.vanteloNext"), "the next build")
            finally:
                server.down()
                shutil.rmtree(site, ignore_errors=True)

    def test_the_version_follows_the_content(self):
        site = Path(tempfile.mkdtemp(prefix="vantelo-site-"))
        try:
            shutil.copytree(self.site, site, dirs_exist_ok=True)
            make_worker.write(site, TEMPLATE)
            before = (site / "sw.js").read_bytes()
            make_worker.write(site, TEMPLATE)
            self.assertEqual((site / "sw.js").read_bytes(), before, "an unchanged build is the same worker")
            for name in make_worker.page_files(site):
                with self.subTest(changed=name):
                    data = (site / name).read_bytes()
                    (site / name).write_bytes(data + b"\n")
                    make_worker.write(site, TEMPLATE)
                    self.assertNotEqual((site / "sw.js").read_bytes(), before)
                    (site / name).write_bytes(data)
        finally:
            shutil.rmtree(site, ignore_errors=True)

    # Chromium reads the manifest without a complaint and would install the page; every
    # icon it names is a PNG of the size it says; the server gives every file its type.
    def test_installable(self):
        with browser.serve(self.site) as base:
            player.Page(self.driver, base).open()
            got = self.driver.execute_cdp_cmd("Page.getAppManifest", {})
            self.assertEqual(got["errors"], [])
            manifest = json.loads(got["data"])
            self.assertEqual({k: manifest.get(k) for k in ("name", "lang", "display", "orientation")},
                             {"name": "VANTELO", "lang": "fr", "display": "standalone", "orientation": "any"})
            sizes = set()
            for icon in manifest["icons"]:
                with self.subTest(icon=icon["src"]):
                    data = (self.site / icon["src"]).read_bytes()
                    self.assertEqual(data[:8], b"\x89PNG\r\n\x1a\n")
                    w, h = struct.unpack(">II", data[16:24])
                    self.assertEqual(icon["sizes"], f"{w}x{h}")
                    self.assertEqual(icon["type"], "image/png")
                    sizes.add(w)
            self.assertTrue({192, 512} <= sizes, sizes)
            self.assertTrue(browser.wait_until(lambda: browser.controlled(self.driver), 20))
            errors = self.driver.execute_cdp_cmd("Page.getInstallabilityErrors", {})["installabilityErrors"]
            self.assertEqual(errors, [])
            for name, kind in (("manifest.webmanifest", "application/manifest+json"), ("sw.js", "text/javascript"),
                               ("vantelo.wasm", "application/wasm"), ("icon-192.png", "image/png")):
                with self.subTest(served=name):
                    with urllib.request.urlopen(base + name) as r:
                        self.assertEqual(r.headers.get_content_type(), kind)


if __name__ == "__main__":
    unittest.main()
