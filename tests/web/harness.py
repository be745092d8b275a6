"""The real page in Debian's headless Chromium: a static server for the build's site on
127.0.0.1, a Chromium driven by chromedriver, and reading the screen back from the page.
Shared by the browser tests, the benchmark and the screenshot tool."""
import os
import shutil
import sys
import tempfile
import threading
import time
from pathlib import Path

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service

ROOT = Path(__file__).resolve().parents[2]
# The built site, where scripts/web --build puts it.
SITE = Path(os.environ.get("VANTELO_SITE", ROOT / "build" / "web" / "site"))

sys.path.insert(0, str(ROOT / "src" / "platform" / "web"))
import serve as _serve  # noqa: E402  (the server scripts/web runs)
from serve import serving as serve  # noqa: E402

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"

# The text-mode palette as the page's computed colours give it.
PALETTE = ["#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
           "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF"]


def chromium(width=1280, height=800):
    """Debian's Chromium, headless, with a new empty profile; nothing is downloaded."""
    profile = tempfile.mkdtemp(prefix="vantelo-chromium-")
    options = Options()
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


def wait_until(predicate, timeout=20.0, step=0.02):
    """predicate()'s first true value, or None after `timeout` seconds."""
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value or time.monotonic() > end:
            return value
        time.sleep(step)


# The screen as the page shows it: each row's text and, per cell, its computed colours.
_READ = """
const rows = [...document.querySelectorAll('#screen .row')];
const withColours = arguments[0];
return rows.map(row => {
  const cells = [];
  if (withColours)
    for (const span of row.children) {
      const s = getComputedStyle(span);
      for (const _ of span.textContent) cells.push([s.color, s.backgroundColor]);
    }
  return [row.textContent, cells];
});
"""


def _hex(css):
    parts = css[css.index("(") + 1:css.index(")")].split(",")
    return "#" + "".join(f"{int(float(p)):02X}" for p in parts[:3])


def screen(driver, colours=False):
    """Screen: .text[y] the 25 rows, .fore(x, y) and .back(x, y) palette numbers (with colours)."""
    return Screen(driver.execute_script(_READ, colours))


class Screen:
    def __init__(self, rows):
        self.text = [r[0] for r in rows]
        self._cells = [[(_hex(c), _hex(b)) for c, b in r[1]] for r in rows]

    def at(self, x, y, n=1):
        row = self.text[y] if y < len(self.text) else ""
        return row[x:x + n]

    def has(self, needle):
        return any(needle in row for row in self.text)

    def colour(self, x, y):
        fore, back = self._cells[y][x]
        return (PALETTE.index(fore) if fore in PALETTE else fore, PALETTE.index(back) if back in PALETTE else back)

    def dump(self):
        return "\n".join(f"{y:2} |{row}|" for y, row in enumerate(self.text))


# ---- VANTELO's window on the page: where its controls are, read as a player reads them

DIE_LEFT = (25, 43)   # frames 11 x 5 from row 3
DIE_TOP, DIE_WIDTH, DIE_HEIGHT = 3, 11, 5
SHUTTER_TOP, SHUTTER_CAPTION = 11, 12
PLAYERS_ROW = 17
BUTTONS_TOP, BUTTONS_MID = 19, 20
QUIT_X, NEXT_X, DICE_LEFT = 18, 32, 40
DATE_ROW, DATE_LEFT, DATE_WIDTH = 22, 12, 41


def shutter_left(k):
    return 13 + 6 * (k - 1)


def inside_die(x, y):
    if y <= DIE_TOP or y >= DIE_TOP + DIE_HEIGHT - 1:
        return False
    return any(left < x < left + DIE_WIDTH - 1 for left in DIE_LEFT)


def pips(s, die):
    left = DIE_LEFT[die]
    return sum(s.at(left + 1, y, DIE_WIDTH - 2).count("*") for y in range(DIE_TOP + 1, DIE_TOP + DIE_HEIGHT - 1))


def dice(s):
    return "|".join(s.at(left + 1, y, DIE_WIDTH - 2) for left in DIE_LEFT
                    for y in range(DIE_TOP + 1, DIE_TOP + DIE_HEIGHT - 1))


def focused_at(s, x, y):
    """A focused command button has a double border."""
    return s.at(x, y) == "╔"


def focused_shutter(s):
    return next((k for k in range(1, 10) if focused_at(s, shutter_left(k), SHUTTER_TOP)), None)


def shutter_open(s, k):
    """An open shutter's digit is its access key, yellow; a closed one's is dark grey."""
    return s.colour(shutter_left(k) + 2, SHUTTER_CAPTION)[0] == 14


def open_shutters(s):
    return {k for k in range(1, 10) if shutter_open(s, k)}


def choice(total, open_):
    """One open shutter worth `total`, or else two; empty when no choice is left."""
    if 1 <= total <= 9 and total in open_:
        return [total]
    for a in range(1, 10):
        b = total - a
        if a < b <= 9 and a in open_ and b in open_:
            return [a, b]
    return []


def in_game(s):
    return s.at(12, PLAYERS_ROW, 9) == "Joueur 1:"


def player(s):
    return s.at(63, BUTTONS_MID)


def score(s, k):
    t = s.at(21 + 14 * (k - 1), PLAYERS_ROW, 4).strip()
    return int(t) if t else None


def window_up(s):
    """The picture is complete once the date line, painted last, is there."""
    return "VANTELO" in s.at(0, 1, 80) and "Commencer" in s.at(26, BUTTONS_MID, 13) and \
        s.at(DATE_LEFT, DATE_ROW, 4).strip() != ""


KEYS = {  # key, code, Windows virtual key
    "Enter": ("Enter", "Enter", 13), "Escape": ("Escape", "Escape", 27), "Tab": ("Tab", "Tab", 9),
    "Up": ("ArrowUp", "ArrowUp", 38), "Down": ("ArrowDown", "ArrowDown", 40),
    "Left": ("ArrowLeft", "ArrowLeft", 37), "Right": ("ArrowRight", "ArrowRight", 39),
    "F4": ("F4", "F4", 115), "F1": ("F1", "F1", 112), "Space": (" ", "Space", 32),
}


class Page:
    """One tab of Chromium on the page, driven through the DevTools protocol's real input."""

    def __init__(self, driver, base):
        self.d = driver
        self.base = base

    def open(self, path=""):
        self.d.get(self.base + path)
        ok = wait_until(lambda: window_up(self.screen()))
        assert ok, "the window never came up:\n" + self.screen().dump()
        return self

    def screen(self, colours=True):
        return screen(self.d, colours)

    def cdp(self, command, **params):
        return self.d.execute_cdp_cmd(command, params)

    # -- keys

    def key(self, name, alt=False, shift=False, repeat=False, ctrl=False):
        key, code, vk = KEYS[name]
        self.raw_key(key, code, vk, alt=alt, shift=shift, repeat=repeat, ctrl=ctrl,
                     text=" " if name == "Space" and not (alt or ctrl) else None)

    def char(self, c, code=None, alt=False, shift=False, repeat=False, ctrl=False):
        """A key that types `c` (unless a modifier is held); `code` is the physical key."""
        if code is None:
            code = "Key" + c.upper() if c.isascii() and c.isalpha() else "Digit" + c if c.isdigit() else ""
        vk = ord(c.upper()) if c.isascii() and c.isalnum() else 0
        self.raw_key(c, code, vk, alt=alt, shift=shift, repeat=repeat, ctrl=ctrl,
                     text=None if alt or ctrl else c)

    def raw_key(self, key, code, vk=0, alt=False, shift=False, repeat=False, ctrl=False, text=None):
        modifiers = (1 if alt else 0) | (2 if ctrl else 0) | (8 if shift else 0)
        down = {"type": "keyDown" if text else "rawKeyDown", "key": key, "code": code,
                "windowsVirtualKeyCode": vk, "nativeVirtualKeyCode": vk, "modifiers": modifiers,
                "autoRepeat": repeat}
        if text:
            down["text"] = down["unmodifiedText"] = text
        self.d.execute_cdp_cmd("Input.dispatchKeyEvent", down)
        if not repeat:
            self.d.execute_cdp_cmd("Input.dispatchKeyEvent", {"type": "keyUp", "key": key, "code": code,
                                                              "windowsVirtualKeyCode": vk, "modifiers": modifiers})

    def alt(self, c):
        self.char(c, alt=True)

    def type(self, text):
        for c in text:
            self.char(c)

    # -- mouse

    def cell_point(self, x, y):
        """The viewport point at the middle of cell (x, y)."""
        r = self.d.execute_script("const r = document.getElementById('screen').getBoundingClientRect();"
                                  "return [r.left, r.top, r.width, r.height];")
        return r[0] + (x + 0.5) * r[2] / 80, r[1] + (y + 0.5) * r[3] / 25

    def mouse(self, kind, px, py, button="left"):
        self.d.execute_cdp_cmd("Input.dispatchMouseEvent", {
            "type": kind, "x": px, "y": py, "button": button, "clickCount": 1,
            "buttons": 0 if kind == "mouseReleased" else {"left": 1, "right": 2, "middle": 4}[button]})

    def click_at(self, px, py, button="left"):
        self.mouse("mousePressed", px, py, button)
        self.mouse("mouseReleased", px, py, button)

    def click(self, x, y, button="left"):
        self.click_at(*self.cell_point(x, y), button=button)

    def click_shutter(self, k):
        self.click(shutter_left(k) + 2, SHUTTER_CAPTION)

    # -- waiting on the game

    def wait(self, predicate, timeout=30.0, what="the screen"):
        got = wait_until(lambda: predicate(self.screen()), timeout)
        assert got, f"waited in vain for {what}:\n" + self.screen().dump()
        return got

    def wait_still(self, part, still, timeout=30.0, what="the screen to settle", also=lambda s: True):
        """Until also(screen) holds and part(screen) has not changed for `still` seconds."""
        last, since = None, time.monotonic()

        def steady(s):
            nonlocal last, since
            now = part(s)
            if now != last:
                last, since = now, time.monotonic()
            return also(s) and time.monotonic() - since > still

        return self.wait(steady, timeout, what)

    def wait_roll_over(self, still=0.3, timeout=30.0):
        """Until a shutter has the focus and the dice have not changed for `still` seconds."""
        self.wait_still(dice, still, timeout, "the end of the roll", also=lambda s: focused_shutter(s) is not None)
        return self.screen()

    def over_text(self):
        """The game-over box's text, or None while it is hidden."""
        return self.d.execute_script(
            "const o = document.getElementById('over'); return o.hidden ? null : o.textContent;")
