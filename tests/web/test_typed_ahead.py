"""Keys typed ahead while a handler runs wait in a keyboard buffer of 15: a flood during a
roll leaves the program 15 keys to work off, the rest is dropped with one short beep, a key
typed after the roll is answered at once, and the break key ends the program through it all."""
import unittest

from pagetest import board, browser, case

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
addEventListener('DOMContentLoaded', () => {
  const poll = VanteloPage.poll;
  VanteloPage.poll = function () { const e = poll.apply(this, arguments); if (e) window.__taken++; return e; };
});
"""

# Keys as fast as a paste or a held key sends them, all while the program is in its roll.
FLOOD = """
for (let i = 0; i < arguments[0]; ++i)
  window.dispatchEvent(new KeyboardEvent('keydown', {key: 'Tab', code: 'Tab', repeat: i > 0}));
"""
BEEP_HZ = 880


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

    def test_the_break_key_ends_through_a_full_buffer(self):
        p = self.start_a_roll()
        self.driver.execute_script(FLOOD, 200)
        p.raw_key("Pause", "Pause", 19, ctrl=True)
        self.assertTrue(browser.wait_until(lambda: p.over_text(), 10), p.screen().dump())
        self.assertEqual(self.driver.execute_script("return window.__taken"), 0,
                         "keys typed ahead were handled before the end")


if __name__ == "__main__":
    unittest.main()
