"""The page waiting for the player: the clock line ticks every second in the browser's local
time, and between ticks the page sleeps: no polling, almost no CPU."""
import datetime
import time
import unittest
from zoneinfo import ZoneInfo

from pagetest import case
from pagetest.board import DATE_LEFT, DATE_ROW, DATE_WIDTH

DAYS = ["Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi", "Dimanche"]
MONTHS = ["Janvier", "Février", "Mars", "Avril", "Mai", "Juin", "Juillet", "Août", "Septembre",
          "Octobre", "Novembre", "Décembre"]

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


class Idle(case.PageTest):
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


    def test_the_clock_is_the_browsers_local_time(self):
        # Far from this machine's zone, and past midnight there for most of its day.
        for zone in ("Pacific/Kiritimati", "America/Adak"):
            with self.subTest(zone=zone):
                self.page.cdp("Emulation.setTimezoneOverride", timezoneId=zone)
                p = self.open()

                def shows_now(s):
                    now = datetime.datetime.now(ZoneInfo(zone))
                    want = f"{DAYS[now.weekday()]} {now.day} {MONTHS[now.month - 1]} {now.year}"
                    line = s.at(DATE_LEFT, DATE_ROW, DATE_WIDTH).split("  ")
                    try:
                        shown = datetime.time.fromisoformat(line[1].strip())
                    except (IndexError, ValueError):
                        return False
                    shown_at = datetime.datetime.combine(now.date(), shown, now.tzinfo)
                    return line[0] == want and abs((now - shown_at).total_seconds()) < 2.5

                p.wait(shows_now, 10, f"the time of day in {zone}")
        self.page.cdp("Emulation.setTimezoneOverride", timezoneId="")


if __name__ == "__main__":
    unittest.main()
