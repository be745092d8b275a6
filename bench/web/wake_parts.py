#!/usr/bin/python3
"""Where a wake-up of the program goes while the dice roll, timed from the page's side: from
its resumption to its next sleep, and within it each kind of call the program makes to the
page (the rows it hands over, its tones, its description for a reader) and the sleep itself,
which paints the rows it was handed; what is left is the program's wasm and Asyncify's
rewinding and unwinding.

    scripts/web --run bench/web/wake_parts.py [--cpu RATE] [--rolls N] [--site SITE]...

The site in build/web/site, VANTELO_SITE or --site; several are measured in turns. The page's
clock is coarse (0.1 ms in Chromium): the figures are sums over a few hundred wake-ups."""
import argparse
import contextlib
from pathlib import Path

from bench_web import play_roll, roll_ends, throttled, two_players_by_finger
from machine import machine_line
from pagetest import browser, player

PARTS = ("row", "tone", "describe", "say", "sleep")

# Each of VanteloPage's functions the program calls, timed, and each resumption from a sleep.
TIMED = """
const P = VanteloPage, spent = window.__spent = {wake: 0, wakes: 0};
function timed(name, f) {
  spent[name] = 0;
  spent[name + 's'] = 0;
  return function () {
    const t = performance.now();
    try { return f.apply(this, arguments); } finally { spent[name] += performance.now() - t; ++spent[name + 's']; }
  };
}
for (const name of arguments[0]) if (name !== 'sleep') P[name] = timed(name, P[name]);
const sleep = timed('sleep', P.sleep);
P.sleep = function (ms, wake) {
  return sleep.call(this, ms, function (woken) {
    const t = performance.now();
    try { wake(woken); } finally { spent.wake += performance.now() - t; ++spent.wakes; }
  });
};
"""


def measure(driver, base, cpu, rolls):
    page = player.Page(driver, base)
    page.open()
    two_players_by_finger(page)
    driver.execute_script(TIMED, list(PARTS))
    past = roll_ends(driver)
    with throttled(page, cpu):
        for i in range(rolls):
            play_roll(page, past, i, 60, "wake_parts")
    return driver.execute_script("return window.__spent")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--cpu", type=float, default=6)
    parser.add_argument("--rolls", type=int, default=10)
    parser.add_argument("--rounds", type=int, default=2)
    parser.add_argument("--site", type=Path, action="append")
    args = parser.parse_args()
    sites = args.site or [browser.SITE]
    totals = {site: {} for site in sites}
    with contextlib.ExitStack() as stack:
        bases = {site: stack.enter_context(browser.serve(site)) for site in sites}
        driver = browser.chromium(1280, 800)
        stack.callback(browser.quit, driver)
        for _ in range(args.rounds):
            for site in sites:
                for k, v in measure(driver, bases[site], args.cpu, args.rolls).items():
                    totals[site][k] = totals[site].get(k, 0) + v
    print(machine_line())
    for site, t in totals.items():
        n = max(1, t["wakes"])
        calls = sum(t[p] for p in PARTS if p != "sleep")
        print(f"== {site}: CPU {args.cpu:g}x, {t['wakes']} wake-ups over {args.rolls * args.rounds} rolls")
        print(f"  a wake-up, from its resumption to its next sleep: {t['wake'] / n:.2f} ms")
        for p in PARTS:
            print(f"    {p:9} {t[p] / n:5.2f} ms ({t[p + 's'] / n:.2f} calls)")
        print(f"    the program's wasm and Asyncify, the rest: {(t['wake'] - calls - t['sleep']) / n:.2f} ms")


if __name__ == "__main__":
    main()
