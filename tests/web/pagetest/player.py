"""The page played as a player does: real keys and mouse through the DevTools protocol's
input, and waiting on what the screen shows."""
import time
import unittest

from pagetest import board, browser, screen

KEYS = {  # key, code, Windows virtual key
    "Enter": ("Enter", "Enter", 13), "Escape": ("Escape", "Escape", 27), "Tab": ("Tab", "Tab", 9),
    "Up": ("ArrowUp", "ArrowUp", 38), "Down": ("ArrowDown", "ArrowDown", 40),
    "Left": ("ArrowLeft", "ArrowLeft", 37), "Right": ("ArrowRight", "ArrowRight", 39),
    "F4": ("F4", "F4", 115), "F1": ("F1", "F1", 112), "Space": (" ", "Space", 32),
}


def needs_chromium(what):
    """Skips a test, in another engine, at what only Chromium's DevTools protocol does."""
    raise unittest.SkipTest(f"needs Chromium's DevTools protocol: {what}")


def _steady(s):
    """The screen but its clock line and the dice's faces, colours included."""
    return [(x, y, s.at(x, y), s.colours(y)[x:x + 1]) for y in range(len(s.text)) if y != board.DATE_ROW
            for x in range(len(s.text[y])) if not board.inside_die(x, y)]


class Page:
    """One tab of Chromium on the page, driven through the DevTools protocol's real input."""

    def __init__(self, driver, base):
        self.d = driver
        self.base = base

    def open(self, path=""):
        self.d.get(self.base + path)
        ok = browser.wait_until(lambda: board.window_up(self.screen()))
        assert ok, "the window never came up:\n" + self.screen().dump()
        # A page that failed while loading may still show the program's picture, under its box.
        assert self.over_text() is None, self.over_text()
        return self

    def screen(self, colours=True):
        return screen.read(self.d, colours)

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
        self.click(board.shutter_left(k) + 2, board.SHUTTER_CAPTION)

    # -- waiting on the game

    def wait(self, predicate, timeout=30.0, what="the screen"):
        got = browser.wait_until(lambda: predicate(self.screen()), timeout)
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
        self.wait_still(board.dice, still, timeout, "the end of the roll",
                        also=lambda s: board.focused_shutter(s) is not None)
        return self.screen()

    def handled(self, timeout=10.0):
        """Until the program has handled all the input sent so far: a Tab sent after it moves
        the focus (input is handled in order), and Shift+Tab moves it back. For a check that
        nothing happened, on a board with a focus and no box."""
        start = _steady(self.screen())
        self.key("Tab")
        tabbed = self.wait(lambda s: _steady(s) != start and _steady(s), timeout, "the Tab sent after the input")
        self.key("Tab", shift=True)
        self.wait(lambda s: _steady(s) != tabbed, timeout, "the focus back after Shift+Tab")

    def frame(self):
        """Until the browser has made a frame: what it does once a frame (the resize event,
        the size observers) is done; the task after the frame's callbacks comes after them."""
        self.d.execute_async_script("const done = arguments[arguments.length - 1];"
                                    "requestAnimationFrame(() => setTimeout(done));")

    def over_text(self):
        """The game-over box's text, or None while it is hidden, or not there yet (a test that
        does not wait for the page's load may ask before the parser has reached it)."""
        return self.d.execute_script(
            "const o = document.getElementById('over'); return !o || o.hidden ? null : o.textContent;")


class KeyActionsPage(Page):
    """A page in an engine whose keys are WebDriver's key actions (the engine's `_press`), with
    no key held down nor any other layout's."""

    def char(self, c, code=None, alt=False, shift=False, repeat=False, ctrl=False):
        if repeat:
            needs_chromium("a key held down (autoRepeat)")
        if code is not None:
            needs_chromium(f"a key of another layout (code {code})")
        self._press(c, alt=alt, shift=shift, ctrl=ctrl)
