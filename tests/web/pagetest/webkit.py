"""The page in WebKit, the engine of every browser on iPhones and iPads: Debian's WebKitGTK
(MiniBrowser) driven by WebKitWebDriver on a private X server, and a player whose keys and
mouse are WebDriver's standard actions. What only Chromium's DevTools protocol can do skips
the test, saying what it needed."""
import ctypes
import os
import re
import signal
import shutil
import subprocess
import tempfile
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.mouse_button import MouseButton
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.remote.remote_connection import RemoteConnection
from selenium.webdriver.remote.webdriver import WebDriver
from selenium.webdriver.webkitgtk.options import Options
from selenium.webdriver.webkitgtk.service import Service

from pagetest import board, browser, player
from pagetest.player import needs_chromium

MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
WEBKITDRIVER = "/usr/bin/WebKitWebDriver"
XVFB = "/usr/bin/Xvfb"
# Room for the widest window a test asks for.
X_SCREEN = "2560x1600x24"
START_SECONDS = 60
# A command that gets no answer fails instead of stalling the run.
RemoteConnection.set_timeout(90)


def _dies_with_parent():
    # A test process killed by ctest's timeout takes its X server and driver along.
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def _x_server():
    """A new Xvfb on a free display, one per test process so that they run side by side."""
    read, write = os.pipe()
    x = subprocess.Popen([XVFB, "-displayfd", str(write), "-screen", "0", X_SCREEN, "-nolisten", "tcp"],
                         pass_fds=(write,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL, preexec_fn=_dies_with_parent)
    os.close(write)
    with os.fdopen(read, "rb") as f:
        number = f.readline().strip()
    if not number.isdigit():
        x.kill()
        raise RuntimeError("Xvfb did not start")
    return x, ":" + number.decode()


def _timed_out(signum, frame):
    raise TimeoutError(f"WebKit did not start within {START_SECONDS} s")


class _Options(Options):
    @property
    def default_capabilities(self):
        # Without the old "platform" that selenium warns of on every session.
        return {"browserName": "MiniBrowser"}


def webkit(width=1280, height=800):
    """MiniBrowser with a viewport of width x height CSS pixels and a new empty profile."""
    # Now and then, among many browsers starting at once, WebKitWebDriver's session never
    # comes: a second start, on an X server of its own, is a fresh try of the same thing.
    try:
        return _webkit(width, height)
    except TimeoutError:
        return _webkit(width, height)


def _webkit(width, height):
    previous = signal.signal(signal.SIGALRM, _timed_out)
    signal.alarm(START_SECONDS)
    home, x, service = tempfile.mkdtemp(prefix="vantelo-webkit-"), None, None
    try:
        x, display = _x_server()
        env = dict(os.environ, DISPLAY=display, HOME=home, XDG_DATA_HOME=f"{home}/data",
                   XDG_CACHE_HOME=f"{home}/cache", XDG_CONFIG_HOME=f"{home}/config",
                   XDG_RUNTIME_DIR=home, WEBKIT_DISABLE_DMABUF_RENDERER="1")
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        # The browser's own chatter (that it has no D-Bus session, on every page) stays out
        # of the tests' output.
        service = Service(WEBKITDRIVER, log_path=os.devnull, env=env, popen_kw={"preexec_fn": _dies_with_parent})
        options = _Options()
        options.binary_location = MINIBROWSER
        options.add_argument("--automation")  # without it the session never starts
        service.start()
        driver = WebDriver(command_executor=service.service_url, options=options)
    except BaseException:
        if service:
            service.stop()
        if x:
            x.kill()
        shutil.rmtree(home, ignore_errors=True)
        raise
    finally:
        signal.alarm(0)
        signal.signal(signal.SIGALRM, previous)
    driver.vantelo_parts, driver.vantelo_size = (service, x, home), (width, height)
    driver.set_page_load_timeout(30)
    driver.set_script_timeout(20)
    viewport(driver, width, height)
    return driver


def viewport(driver, width, height):
    """The window sized so that the page gets width x height, under MiniBrowser's toolbar."""
    driver.set_window_size(width, height)
    inner = driver.execute_script("return [innerWidth, innerHeight]")
    driver.set_window_size(2 * width - inner[0], 2 * height - inner[1])
    got = driver.execute_script("return [innerWidth, innerHeight]")
    if got != [width, height]:
        raise unittest.SkipTest(f"MiniBrowser's window gives no {width} x {height} viewport (got {got[0]} x {got[1]})")


def quit(driver):
    service, x, home = driver.vantelo_parts
    try:
        driver.quit()
    finally:
        service.stop()
        x.kill()
        x.wait(10)
        shutil.rmtree(home, ignore_errors=True)


# player's key names as WebDriver's keys: Keys.F4, Keys.PAGE_UP, ...; Break is Ctrl+Break's key.
KEY_NAMES = {"Up": "ARROW_UP", "Down": "ARROW_DOWN", "Left": "ARROW_LEFT", "Right": "ARROW_RIGHT",
             "Break": "CANCEL"}


def webdriver_key(name):
    return getattr(Keys, KEY_NAMES.get(name, re.sub(r"(?<=[a-z])(?=[A-Z])", "_", name).upper()), None)


BUTTONS = {"left": MouseButton.LEFT, "middle": MouseButton.MIDDLE, "right": MouseButton.RIGHT}


class Page(player.KeyActionsPage):
    """One MiniBrowser window on the page, played through WebDriver's standard actions."""

    def __init__(self, driver, base):
        super().__init__(driver, base)
        self.on_load, self.scripts = {}, 0

    def open(self, path=""):
        self.d.get(self.base + path)
        # Scripts "on a new document" come right after the load: early enough for what the page
        # makes only on a first click or key (its AudioContext), too late for anything else.
        for source in self.on_load.values():
            self.d.execute_script(source)
        ok = browser.wait_until(lambda: board.window_up(self.screen()))
        assert ok, "the window never came up:\n" + self.screen().dump()
        return self

    def cdp(self, command, **params):
        if command == "Page.addScriptToEvaluateOnNewDocument":
            self.scripts += 1
            self.on_load[str(self.scripts)] = params["source"]
            return {"identifier": str(self.scripts)}
        if command == "Page.removeScriptToEvaluateOnNewDocument":
            self.on_load.pop(params["identifier"], None)
            return {}
        if command == "Emulation.setDeviceMetricsOverride" and not params.get("mobile") and \
                params.get("deviceScaleFactor", 1) == 1:
            viewport(self.d, params["width"], params["height"])
            return {}
        if command == "Emulation.clearDeviceMetricsOverride":
            viewport(self.d, *self.d.vantelo_size)
            return {}
        needs_chromium(command)

    # -- keys

    def _press(self, keys, alt=False, shift=False, ctrl=False):
        chain = ActionChains(self.d)
        held = [k for k, on in ((Keys.ALT, alt), (Keys.SHIFT, shift), (Keys.CONTROL, ctrl)) if on]
        for k in held:
            chain.key_down(k)
        chain.send_keys(keys)
        for k in reversed(held):
            chain.key_up(k)
        chain.perform()

    def key(self, name, alt=False, shift=False, repeat=False, ctrl=False):
        if repeat:
            needs_chromium("a key held down (autoRepeat)")
        key = webdriver_key(name)
        if key is None:
            raise unittest.SkipTest(f"WebDriver has no key {name}")
        self._press(key, alt=alt, shift=shift, ctrl=ctrl)

    def raw_key(self, key, code, vk=0, alt=False, shift=False, repeat=False, ctrl=False, text=None):
        needs_chromium(f"a key event made up field by field ({key!r}, {code!r})")

    # -- mouse

    def mouse(self, kind, px, py, button="left"):
        actions = ActionBuilder(self.d)
        actions.pointer_action.move_to_location(round(px), round(py))
        if kind == "mousePressed":
            actions.pointer_action.pointer_down(BUTTONS[button])
        elif kind == "mouseReleased":
            actions.pointer_action.pointer_up(BUTTONS[button])
        elif kind != "mouseMoved":
            needs_chromium(f"the mouse event {kind}")
        actions.perform()

    def click_at(self, px, py, button="left"):
        actions = ActionBuilder(self.d)
        actions.pointer_action.move_to_location(round(px), round(py))
        actions.pointer_action.pointer_down(BUTTONS[button])
        actions.pointer_action.pointer_up(BUTTONS[button])
        actions.perform()
