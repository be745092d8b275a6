"""The page in Firefox: Debian's Firefox ESR, headless, driven through its own WebDriver BiDi
by puppeteer-core (firefox_bridge.mjs, in Node, spoken to in JSON lines), and a player whose
keys and mouse are BiDi's input actions. What only Chromium's DevTools protocol can do skips
the test, saying what it needed."""
import ctypes
import json
import os
import queue
import shutil
import signal
import subprocess
import tempfile
import threading
from pathlib import Path

from pagetest import player
from pagetest.player import needs_chromium

FIREFOX = "/usr/lib/firefox-esr/firefox-esr"
BRIDGE = Path(__file__).resolve().with_name("firefox_bridge.mjs")
# A command that gets no answer fails instead of stalling the run.
ANSWER_SECONDS = 90

PREFS = {
    # No sound card here: cubeb's mock context plays to nowhere on an audio clock that runs,
    # so the tones are timed as on a real device. Autoplay stays as shipped: the first click
    # or key must unlock the sound, as for a player.
    "media.cubeb.force_mock_context": True,
}


def _dies_with_parent():
    # SIGTERM, not SIGKILL: the bridge closes Firefox on its way out.
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


class _Switch:
    def __init__(self, driver):
        self.d = driver

    def window(self, handle):
        assert handle in self.d.window_handles, handle


class _Element:
    def __init__(self, driver, selector):
        self.d, self.selector = driver, selector

    def click(self):
        self.d.call("click", selector=self.selector)


class Firefox:
    """The part of selenium's WebDriver that pagetest and its tests use, over the bridge."""

    def __init__(self, width, height):
        self.size = (width, height)
        self.home = tempfile.mkdtemp(prefix="vantelo-firefox-")
        env = dict(os.environ, HOME=self.home, PUPPETEER_SKIP_DOWNLOAD="1", MOZ_CRASHREPORTER_DISABLE="1",
                   XDG_CACHE_HOME=f"{self.home}/cache", XDG_CONFIG_HOME=f"{self.home}/config")
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        self.log = open(Path(self.home) / "bridge.log", "w+", encoding="utf-8")
        self.process = subprocess.Popen(["node", str(BRIDGE)], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=self.log, env=env, text=True, encoding="utf-8",
                                        preexec_fn=_dies_with_parent)
        self.answers, self.count = queue.Queue(), 0
        threading.Thread(target=self._read, daemon=True).start()
        self.switch_to = _Switch(self)
        self.window_handles = ["main"]
        try:
            self.version = self.call("launch", executable=FIREFOX, width=width, height=height, prefs=PREFS,
                                     headless=True)
        except BaseException:
            self.quit()
            raise

    def _read(self):
        for line in self.process.stdout:
            self.answers.put(json.loads(line))
        self.answers.put(None)

    def call(self, op, **params):
        self.count += 1
        self.process.stdin.write(json.dumps({"id": self.count, "op": op, **params}) + "\n")
        self.process.stdin.flush()
        try:
            answer = self.answers.get(timeout=ANSWER_SECONDS)
        except queue.Empty:
            raise TimeoutError(f"Firefox: no answer to {op} within {ANSWER_SECONDS} s") from None
        if answer is None:
            self.log.seek(0)
            raise RuntimeError(f"Firefox's bridge ended during {op}:\n{self.log.read()[-3000:]}")
        assert answer["id"] == self.count, (answer, self.count)
        if "error" in answer:
            raise RuntimeError(f"Firefox: {op}: {answer['error']}")
        return answer["value"]

    # -- selenium's names

    def execute_script(self, source, *args):
        return self.call("script", source=source, args=list(args), **{"async": False})

    def execute_async_script(self, source, *args):
        return self.call("script", source=source, args=list(args), **{"async": True})

    def get(self, url):
        self.call("get", url=url)

    def refresh(self):
        self.call("reload")

    @property
    def current_url(self):
        return self.call("url")

    def find_element(self, by, value):
        if by != "id":
            raise NotImplementedError(f"find_element by {by}")
        return _Element(self, "#" + value)

    def close(self):
        raise NotImplementedError("one tab only")

    def quit(self):
        try:
            if self.process.poll() is None:
                try:
                    self.call("quit")
                except (RuntimeError, TimeoutError, OSError):
                    pass
                self.process.stdin.close()
                try:
                    self.process.wait(30)
                except subprocess.TimeoutExpired:
                    self.process.kill()
                    self.process.wait()
        finally:
            self.log.close()
            shutil.rmtree(self.home, ignore_errors=True)


def firefox(width=1280, height=800):
    """Headless Firefox ESR with a viewport of width x height CSS pixels and a new empty profile."""
    return Firefox(width, height)


def quit(driver):
    driver.quit()


# player's key names as puppeteer's, which the bridge sends as BiDi's key values.
KEY_NAMES = {"Up": "ArrowUp", "Down": "ArrowDown", "Left": "ArrowLeft", "Right": "ArrowRight", "Space": " "}
MODIFIERS = (("alt", "Alt"), ("shift", "Shift"), ("ctrl", "Control"))


class Page(player.KeyActionsPage):
    """Firefox's one tab on the page, played through WebDriver BiDi's input actions."""

    def cdp(self, command, **params):
        d = self.d
        if command == "Page.addScriptToEvaluateOnNewDocument":
            return {"identifier": d.call("preload", source=params["source"])}
        if command == "Page.removeScriptToEvaluateOnNewDocument":
            d.call("unload", identifier=params["identifier"])
            return {}
        if command == "Emulation.setDeviceMetricsOverride" and params.get("mobile"):
            needs_chromium("a phone's layout viewport and touch (Emulation.setDeviceMetricsOverride, mobile)")
        if command == "Emulation.setDeviceMetricsOverride":
            d.call("viewport", width=params["width"], height=params["height"],
                   scale=params.get("deviceScaleFactor", 1) or 1)
            return {}
        if command == "Emulation.clearDeviceMetricsOverride":
            d.call("viewport", width=d.size[0], height=d.size[1], scale=1)
            return {}
        if command == "Emulation.setTouchEmulationEnabled" and not params["enabled"]:
            return {}  # never on here
        if command == "Page.captureScreenshot" and params.get("format", "png") == "png":
            return {"data": d.call("screenshot")}
        needs_chromium(command)

    # -- keys

    def _press(self, key, **held):
        down = [name for flag, name in MODIFIERS if held.get(flag)]
        steps = [["down", k] for k in down] + [["press", key]] + [["up", k] for k in reversed(down)]
        self.d.call("keys", steps=steps)

    def key(self, name, alt=False, shift=False, repeat=False, ctrl=False):
        if repeat:
            needs_chromium("a key held down (autoRepeat)")
        self._press(KEY_NAMES.get(name, name), alt=alt, shift=shift, ctrl=ctrl)

    # The named keys of BiDi's that a player's are: Windows' Ctrl+Break is Cancel on the
    # Pause key, BiDi's Cancel has no code.
    RAW = {("Pause", "Pause"): "Pause", ("Cancel", "Pause"): "Cancel"}

    def raw_key(self, key, code, vk=0, alt=False, shift=False, repeat=False, ctrl=False, text=None):
        named = self.RAW.get((key, code))
        if named is None or repeat:
            needs_chromium(f"a key event made up field by field ({key!r}, {code!r})")
        self._press(named, alt=alt, shift=shift, ctrl=ctrl)

    # -- mouse

    def mouse(self, kind, px, py, button="left"):
        how = {"mousePressed": "down", "mouseReleased": "up", "mouseMoved": "move"}.get(kind)
        if how is None:
            needs_chromium(f"the mouse event {kind}")
        self.d.call("mouse", kind=how, x=px, y=py, button=button)

    def click_at(self, px, py, button="left"):
        self.d.call("mouse", kind="click", x=px, y=py, button=button)
