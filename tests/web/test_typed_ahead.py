"""Keys typed ahead while a handler runs wait in a keyboard buffer of 15: a flood during a
roll leaves the program 15 keys to work off, the rest is dropped with one short beep, a key
typed after the roll is answered at once, and the break key ends the program through it all.
Clicks count as in the headless tests' table (tests/game/typed_ahead.txt), played here too."""
import re
import unittest

from pagetest import board, browser, case
from pagetest.browser import ROOT

TABLE = ROOT / "tests" / "game" / "typed_ahead.txt"

# The oscillators the page starts, and the events the program takes from the page.
RECORDER = """
window.__hz = [];
const Real = window.AudioContext;
window.AudioContext = class extends Real {
  createOscillator() {
    const o = super.createOscillator();
    const start = o.start.bind(o);
    o.start = when => { window.__hz.push(o.frequency.value); start(when); };
    return o;
  }
};
window.__taken = 0;
window.__drained = false;
addEventListener('DOMContentLoaded', () => {
  const poll = VanteloPage.poll;
  VanteloPage.poll = function () {
    const e = poll.apply(this, arguments);
    if (e) window.__taken++; else window.__drained = true;
    return e;
  };
});
"""

# Keys as fast as a paste or a held key sends them, all while the program is in its roll.
FLOOD = """
for (let i = 0; i < arguments[0]; ++i)
  window.dispatchEvent(new KeyboardEvent('keydown', {key: 'Tab', code: 'Tab', repeat: i > 0}));
"""
# A table's input, all at once: [kind, clientX, clientY] each. The program takes nothing
# during the roll, so the next empty poll is the buffer worked off.
PLAY = """
const screen = document.getElementById('screen');
for (const [kind, x, y] of arguments[0]) {
  const at = {clientX: x, clientY: y, bubbles: true, isPrimary: true, pointerType: 'mouse', button: 0};
  if (kind === 'key') {
    window.dispatchEvent(new KeyboardEvent('keydown', {key: 'Tab', code: 'Tab'}));
  } else if (kind === 'wheel') {
    screen.dispatchEvent(new WheelEvent('wheel', {clientX: x, clientY: y, deltaY: 100, bubbles: true}));
  } else {
    screen.dispatchEvent(new PointerEvent('pointerdown', at));
    screen.dispatchEvent(new PointerEvent('pointerup', at));
  }
}
window.__drained = false;
"""
BEEP_HZ = 880


def control(name):
    """board.txt's cells of "Volet[2]" or "DE1"."""
    m = re.fullmatch(r"(\w+)(?:\[(\d+)\])?", name)
    return board.cells(m.group(1), int(m.group(2) or 0))


def table():
    """(case, [(kind, name)...], focus) of each line."""
    rows = []
    for line in TABLE.read_text(encoding="utf-8").splitlines():
        if line and not line.startswith("#"):
            name, inputs, focus = (f.strip() for f in line.split("|"))
            typed = []
            for item in inputs.split(","):
                kind, target, *times = item.split()
                typed += [(kind, target)] * (int(times[0][1:]) if times else 1)
            rows.append((name, typed, focus))
    return rows


class TypedAhead(case.PageTest):
    before_load = (RECORDER,)

    def start_a_roll(self):
        p = self.open()
        p.key("Enter")  # "Commencer": the roll starts, and the key lets the page sound
        p.wait(board.in_game, 10, "the game")
        self.assertIsNone(board.focused_shutter(p.screen()), "the roll is still on")
        self.driver.execute_script("window.__taken = 0")
        return p

    def test_a_flood_during_a_roll_keeps_15_keys_and_beeps_once(self):
        p = self.start_a_roll()
        self.driver.execute_script(FLOOD, 200)
        p.wait_roll_over()
        self.assertEqual(self.driver.execute_script("return window.__taken"), 15)
        hz = self.driver.execute_script("return window.__hz")
        self.assertEqual(hz.count(BEEP_HZ), 1, hz)
        # The game answers the next key at once: Esc presses "Quitter".
        p.key("Escape")
        self.assertTrue(browser.wait_until(lambda: p.over_text(), 5), p.screen().dump())
        self.assertEqual(self.driver.execute_script("return window.__taken"), 16)

    def test_clicks_count_as_the_headless_table_says(self):
        for name, typed, focus in table():
            with self.subTest(name):
                p = self.start_a_roll()
                events = [[kind, 0, 0] if kind == "key" else [kind, *p.cell_point(control(t).mid_x, control(t).mid_y)]
                          for kind, t in typed]
                self.driver.execute_script(PLAY, events)
                self.assertIsNone(board.focused_shutter(p.screen()), "the roll was over before the input")
                self.assertTrue(browser.wait_until(lambda: self.driver.execute_script("return window.__drained"),
                                                   20), p.screen().dump())
                want = control(focus)
                self.assertTrue(board.focused_at(p.screen(), want.x, want.y), p.screen().dump())

    def test_the_break_key_ends_through_a_full_buffer(self):
        p = self.start_a_roll()
        self.driver.execute_script(FLOOD, 200)
        p.raw_key("Pause", "Pause", 19, ctrl=True)
        self.assertTrue(browser.wait_until(lambda: p.over_text(), 10), p.screen().dump())
        self.assertEqual(self.driver.execute_script("return window.__taken"), 0,
                         "keys typed ahead were handled before the end")


if __name__ == "__main__":
    unittest.main()
