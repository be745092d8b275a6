"""The page waiting for the player: the clock line ticks every second, and between ticks
the page sleeps: no polling, almost no CPU."""
import time

import webtest
from harness import DATE_ROW

# Counts the timers and animation frames the page asks for.
COUNTER = """
window.__wakes = {timeouts: 0, intervals: 0, frames: 0};
for (const [name, key] of [['setTimeout', 'timeouts'], ['setInterval', 'intervals'],
                           ['requestAnimationFrame', 'frames']]) {
  const real = window[name].bind(window);
  window[name] = (...args) => { window.__wakes[key]++; return real(...args); };
}
"""


def task_seconds(page):
    metrics = page.cdp("Performance.getMetrics")["metrics"]
    return next(m["value"] for m in metrics if m["name"] == "TaskDuration")


class Idle(webtest.PageTest):
    def test_the_clock_ticks_and_the_page_sleeps_between(self):
        script = self.page.cdp("Page.addScriptToEvaluateOnNewDocument", source=COUNTER)["identifier"]
        try:
            p = self.open()
            p.cdp("Performance.enable", timeDomain="timeTicks")
            # The clock line's texts, noted by the page itself: reading them meanwhile would be work too.
            self.driver.execute_script("""
                const row = document.querySelectorAll('#screen .row')[arguments[0]];
                window.__clock = new Set([row.textContent]);
                new MutationObserver(() => window.__clock.add(row.textContent))
                  .observe(row, {subtree: true, childList: true, characterData: true});""", DATE_ROW)
            before = self.driver.execute_script("return {...window.__wakes}")
            cpu0, t0 = task_seconds(p), time.monotonic()
            time.sleep(4)
            cpu, wall = task_seconds(p) - cpu0, time.monotonic() - t0
            after = self.driver.execute_script("return {...window.__wakes}")
            seen = self.driver.execute_script("return [...window.__clock]")
            p.cdp("Performance.disable")
        finally:
            self.page.cdp("Page.removeScriptToEvaluateOnNewDocument", identifier=script)
        self.assertGreaterEqual(len(seen), 4, seen)  # a new time of day every second
        # One wait a second, up to the next Timer event; nothing else wakes the page.
        self.assertLessEqual(after["timeouts"] - before["timeouts"], 2 * 5, (before, after))
        self.assertEqual(after["intervals"], 0)
        self.assertEqual(after["frames"], 0)
        # Generous: the figure itself is the benchmark's; this catches a busy loop.
        self.assertLess(cpu / wall, 0.05, f"{cpu:.3f} s of tasks in {wall:.1f} s")


if __name__ == "__main__":
    webtest.unittest.main()
