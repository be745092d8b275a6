"""The speaker through WebAudio: silent until a first click or key, then the roll's tones
as square waves at their frequencies and in their rhythm."""
import unittest

from pagetest import board, browser, case
from pagetest.board import BUTTONS_MID, NEXT_X

TICK = 86400 / 1573040  # seconds of a clock tick

# Records every oscillator the page starts, with the audio clock's times.
RECORDER = """
window.__audio = {contexts: 0, tones: []};
const Real = window.AudioContext;
window.AudioContext = class extends Real {
  constructor(...args) { super(...args); window.__audio.contexts++; window.__context = this; }
  createOscillator() {
    const o = super.createOscillator();
    const start = o.start.bind(o), stop = o.stop.bind(o);
    const tone = {};
    o.start = when => { Object.assign(tone, {type: o.type, hz: o.frequency.value, start: when,
                                             clock: this.currentTime, state: this.state});
                        window.__audio.tones.push(tone); start(when); };
    o.stop = when => { tone.stop = when; stop(when); };
    return o;
  }
};
"""


# How many tones had started at each of the program's sleeps.
SLEEPS = """
window.__sleeps = [];
const sleep = VanteloPage.sleep;
VanteloPage.sleep = (ms, wake) => { window.__sleeps.push(window.__audio.tones.length); sleep(ms, wake); };
"""

# When the dice's rows changed, on the page's clock.
FACES = """
window.__faces = [];
const rows = document.querySelectorAll('#screen .row');
const watch = new MutationObserver(() => window.__faces.push(performance.now()));
for (let y = arguments[0]; y < arguments[0] + arguments[1]; ++y)
  watch.observe(rows[y], {subtree: true, childList: true, characterData: true, attributes: true});
"""


class Sound(case.PageTest):
    before_load = (RECORDER,)

    def audio(self):
        return self.driver.execute_script("return window.__audio")

    def test_a_roll_sounds_after_the_first_click(self):
        p = self.open()
        # The window's load tones came before any click: silent, and no context yet. A tick
        # of the clock, which the program's event loop shows, comes after its load.
        clock = lambda s: s.at(board.DATE_LEFT, board.DATE_ROW, board.DATE_WIDTH)
        shown = clock(p.screen())
        p.wait(lambda s: clock(s) != shown, 5, "the clock to tick")
        self.assertEqual(self.audio(), {"contexts": 0, "tones": []})
        self.driver.execute_script(SLEEPS)
        self.driver.execute_script(FACES, board.DIE_TOP + 1, board.DIE_HEIGHT - 2)
        p.click(NEXT_X, BUTTONS_MID)  # "Commencer": rolls for player 1
        p.wait_roll_over()
        tones = self.audio()["tones"]
        # The program goes through the roll's pauses at once, the page playing each face at its
        # time: a sleep of its own for the whole roll, not one a face, nor one for a second tone.
        sleeps = self.driver.execute_script("return window.__sleeps")
        self.assertLessEqual(len(sleeps), 2, sleeps)
        # Yet the faces come one by one over the roll's pauses, not at once: a face keeps its
        # pips now and then (a change less), and each takes a frame or two (a glance).
        faces = self.driver.execute_script("return window.__faces")
        shown = [t for i, t in enumerate(faces) if not i or t - faces[i - 1] > 30]
        frames = len(tones) // 2
        self.assertGreaterEqual(len(shown), frames - 4, (frames, faces))
        self.assertGreater(shown[-1] - shown[0], 1000 * (0.2 * frames - TICK), (frames, faces))
        self.assertEqual(self.audio()["contexts"], 1)
        frames = len(tones) // 2
        self.assertTrue(10 <= frames <= 19 and len(tones) == 2 * frames, tones)
        self.assertEqual([t["hz"] for t in tones], [55, 50] * frames)
        self.assertEqual({t["type"] for t in tones}, {"square"})
        for t in tones:
            self.assertAlmostEqual(t["stop"] - t["start"], 0.1 * TICK, delta=0.0005)
        for i in range(frames):
            first, second = tones[2 * i], tones[2 * i + 1]
            # The second die's tone waits for the first one's end.
            self.assertGreaterEqual(second["start"] - first["stop"], -0.0005, (i, first, second))
            self.assertLess(second["start"] - first["stop"], 0.1, (i, first, second))
        # Between frames the pause of the roll: 0.4 s / frames * frame, counted in clock ticks.
        for i in range(1, frames):
            gap = tones[2 * i]["start"] - tones[2 * i - 2]["start"]
            pause = 0.4 / frames * i - 0.001
            self.assertGreater(gap, pause - TICK, (i, frames, gap))
            self.assertLess(gap, pause + 2 * TICK + 0.25, (i, frames, gap))

    def test_a_key_also_unlocks_the_sound(self):
        p = self.open()
        p.key("Enter")
        p.wait_roll_over()
        a = self.audio()
        self.assertEqual(a["contexts"], 1)
        self.assertGreaterEqual(len(a["tones"]), 20)

    def test_the_sound_sleeps_in_the_quiet_and_wakes_for_the_next_tones(self):
        p = self.open()
        p.key("Enter")
        p.wait_roll_over()
        state = lambda: self.driver.execute_script("return window.__context.state")
        self.assertTrue(browser.wait_until(lambda: state() == "suspended", 20), state())
        heard = len(self.audio()["tones"])
        p.click_shutter(1)  # the shutter's sweep: eight tones, 400 Hz down to 80
        self.assertTrue(browser.wait_until(lambda: len(self.audio()["tones"]) >= heard + 8, 10))
        sweep = self.audio()["tones"][heard:]
        self.assertEqual([t["hz"] for t in sweep], [400, 350, 300, 250, 200, 150, 100, 80], sweep)
        # Put after the clock where it stopped: none is lost to the time asleep.
        for t in sweep:
            self.assertGreater(t["start"], t["clock"], sweep)
        self.assertTrue(browser.wait_until(lambda: state() == "running", 5), state())


if __name__ == "__main__":
    unittest.main()
