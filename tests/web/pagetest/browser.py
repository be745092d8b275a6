"""Chromium and the site: the build's site served on 127.0.0.1 by the server scripts/web
runs, and Debian's headless Chromium driven by chromedriver; the tab's network and the
service worker's caches."""
import importlib.util
import os
import shutil
import tempfile
import threading
import time
from pathlib import Path

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service

ROOT = Path(__file__).resolve().parents[3]
WEB = ROOT / "src" / "platform" / "web"
# The built site, where scripts/web --build puts it.
SITE = Path(os.environ.get("VANTELO_SITE", ROOT / "build" / "web" / "site"))

# The file the build joins the page's scripts of page/ into, page.js's code among them.
PAGE_JS = "vantelo-page.js"

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"


def build_tool(name):
    """One of the build's own scripts in src/platform/web, as a module."""
    where = importlib.util.spec_from_file_location(name, WEB / f"{name}.py")
    module = importlib.util.module_from_spec(where)
    where.loader.exec_module(module)
    return module


_serve = build_tool("serve")
serve = _serve.serving


def chromium(width=1280, height=800, load="normal"):
    """Debian's Chromium, headless, with a new empty profile; nothing is downloaded. load is
    WebDriver's page load strategy: "none" for a driver that waits for no load event."""
    profile = tempfile.mkdtemp(prefix="vantelo-chromium-")
    options = Options()
    options.page_load_strategy = load
    options.binary_location = CHROMIUM
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--autoplay-policy=user-gesture-required", f"--user-data-dir={profile}",
                 f"--window-size={width},{height}"):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    driver = webdriver.Chrome(service=Service(executable_path=CHROMEDRIVER), options=options)
    driver.vantelo_profile = profile
    return driver


def quit(driver):
    try:
        driver.quit()
    finally:
        shutil.rmtree(driver.vantelo_profile, ignore_errors=True)


class Server:
    """The site on one port that can go away and come back, so that the page keeps its origin."""

    def __init__(self, folder):
        self.folder, self.port, self.server = folder, 0, None

    def up(self):
        self.server = _serve.make(self.folder, self.port)
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        return f"http://127.0.0.1:{self.port}/"

    def down(self):
        self.server.shutdown()
        self.server.server_close()


def network(driver, online):
    """The tab's network on or off (DevTools' emulation)."""
    driver.execute_cdp_cmd("Network.enable", {})
    driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
        "offline": not online, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})


def controlled(driver):
    """A service worker has taken the page."""
    return driver.execute_script("return !!navigator.serviceWorker.controller")


# The service worker's caches: name -> {path: bytes} of what each keeps.
_KEPT = """
const done = arguments[arguments.length - 1];
(async () => {
  const out = {};
  for (const name of await caches.keys()) {
    const cache = await caches.open(name);
    out[name] = {};
    for (const r of await cache.keys())
      out[name][new URL(r.url).pathname.slice(1)] = (await (await cache.match(r)).blob()).size;
  }
  return out;
})().then(done, e => done(String(e)));
"""


def kept(driver):
    """{cache name: {path: size}} of the page's caches, or the error's text."""
    return driver.execute_async_script(_KEPT)


def kept_whole(driver, files, after=None, timeout=40.0):
    """Once the worker controls the page and keeps a build of `files` whole in a cache of its
    own, the only one or one that `after` (the caches before a new build) did not have, that
    cache as {name: {path: size}}; None when it did not come. The old build may stay a while
    beside the new one, for a page that ran it and may come back."""
    files = sorted(files)

    def whole():
        if not controlled(driver):
            return None
        c = kept(driver)
        if not isinstance(c, dict):
            return None
        c = {name: k for name, k in c.items() if name.startswith("vantelo-") and (after is None or name not in after)}
        return c if len(c) == 1 and sorted(*c.values()) == files else None

    return wait_until(whole, timeout)


def wait_until(predicate, timeout=20.0, step=0.02):
    """predicate()'s first true value, or None after `timeout` seconds."""
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value or time.monotonic() > end:
            return value
        time.sleep(step)
