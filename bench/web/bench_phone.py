#!/usr/bin/python3
"""The page on a phone's terms, in headless Chromium with its network and CPU emulation:
slow 4G (150 ms round trip, 1.6 Mbit/s down, 750 kbit/s up, cache off, service worker
bypassed) for the first complete picture at 1x and 4x CPU and the bytes each file took on
the wire; a CPU slowed 6x for the die changes that came late and the main thread's share
while rolling, and against its own pictures shown again by the page with no program
(bench_floor's replay), in turns; at 1x, that share rolling, idle once loaded, and idle
between rolls once the page's sound has gone to sleep.

    bench/web/bench_phone.py [--loads N] [--rolls N] [--turns N] [--idle SECONDS] [--against SITE]

Build first: scripts/web --build (the site in build/web/site, or VANTELO_SITE)."""
import argparse
import contextlib
import shutil
import statistics
import struct
import sys
import tempfile
import time
from pathlib import Path

from bench_floor import RECORD, WRITES, bare_site, pictures, replayed, shown_rows
from bench_web import Meter, play_roll, roll_ends, throttled, two_players_by_finger
from machine import machine_line
from pagetest import board, browser, player

SITE = browser.SITE
SLOW_4G = dict(offline=False, latency=150, downloadThroughput=1.6e6 / 8, uploadThroughput=750e3 / 8)

# The PC clock as the program keeps it (platform/services/clock.h).
TICKS_PER_DAY, NS_PER_DAY = 1573040, 86_400_000_000_000
TICK_NUM, TICK_DEN = 19663, 1_080_000_000_000
TICK_MS = 86_400_000 / TICKS_PER_DAY
# The page's sound sleeps after this long with nothing heard (sound.js), and the idle page
# between rolls is measured past it, with a few seconds more for the last roll's work to end.
QUIET_S = 5 + 5


def absolute_tick(ns):
    day, rest = divmod(ns, NS_PER_DAY)
    return day * TICKS_PER_DAY + rest * TICK_NUM // TICK_DEN


def tick_start_ns(tick):
    day, t = divmod(tick, TICKS_PER_DAY)
    return day * NS_PER_DAY + (t * TICK_DEN + TICK_NUM - 1) // TICK_NUM


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def timer(tick):
    """Timer's value in a tick, a float as the program has it."""
    return f32((tick % TICKS_PER_DAY) * 86400.0 / TICKS_PER_DAY)


def wait_end_tick(start_tick, bound):
    """The first tick at which the game's pause from start_tick is over (shell/attente)."""
    t0, k = timer(start_tick), start_tick
    while True:
        e = f32(timer(k) - t0)
        if e < 0:
            e += 86400
        if e > bound:
            return k
        k += 1


# Each click of the speaker with the program's clock and the page's, and the program's first
# reading of its clock after each click (a pause starts with it). The page's own objects stay
# untouched but for these wrappers.
SPY = """
window.__clicks = [];
const tone = VanteloPage.tone, nowMs = VanteloPage.nowMs;
let last = null;
VanteloPage.nowMs = function () {
  const t = nowMs();
  if (last && last.read === null) last.read = Math.max(t, last.ahead);
  return t;
};
// The program sends a roll's clicks ahead of their time (inMs), its clock running ahead
// with them: the page plays one at perf + ahead - clock.
VanteloPage.tone = function (hz, ms, inMs) {
  const clock = nowMs();
  last = {hz: hz, perf: performance.now(), clock: clock, ahead: clock + Math.max(0, inMs || 0), read: null,
          shown: null, rows: 0, open: true};
  window.__clicks.push(last);
  return tone.apply(this, arguments);
};
// The rows the program hands over after a click and before it next gives the thread back:
// none for both of a frame's clicks, and its dice kept their faces.
const row = VanteloPage.row, sleep = VanteloPage.sleep;
VanteloPage.row = function () {
  if (last && last.open) ++last.rows;
  return row.apply(this, arguments);
};
VanteloPage.sleep = function () {
  if (last) last.open = false;
  return sleep.apply(this, arguments);
};
"""
# The first change of the screen once each click is due (the program sends a roll's clicks
# ahead of their time), or a glance before, as the page paints pictures a glance apart as one;
# the pictures' floor watches its screen so too.
SHOWN = """
const GLANCE_MS = (window.VanteloProtocol ? VanteloProtocol.glanceMs : 12) + 1;
window.__clicks = window.__clicks || [];
new MutationObserver(() => {
  const c = window.__clicks, now = performance.now();
  for (let i = c.length - 1; i >= 0 && c[i].shown === null; --i)
    if (c[i].perf + c[i].ahead - c[i].clock <= now + GLANCE_MS) c[i].shown = now;
}).observe(document.getElementById('screen'), {subtree: true, childList: true, characterData: true});
"""


def late_changes(rolls):
    """(late, changes, worst ms, which): die changes shown more than a tick after their pause's
    end, and how many of them came at each frame of a roll (from 1)."""
    late = changes = 0
    which = {}
    worst = 0.0
    for roll in rolls:
        frames = [roll[i:i + 2] for i in range(0, len(roll) - 1, 2)]
        if not frames or any(f[0]["hz"] != 55 or f[1]["hz"] != 50 for f in frames):
            continue
        n = len(frames)
        for k in range(1, n):  # the pause after frame k ends in frame k + 1's faces
            image = k + 1  # a roll's frames count from 2, the last from 1
            bound = 0.4 / n * image - 0.001
            start = frames[k - 1][1]
            if start["read"] is None:
                continue
            due = tick_start_ns(wait_end_tick(absolute_tick(int(start["read"] // 1) * 1_000_000), bound)) / 1e6
            nxt = frames[k][0]
            # Two dice that kept their faces change nothing: the next change is the next frame's,
            # or after the last frame the roll's end.
            after = frames[k + 1][0] if k + 1 < n else None
            if nxt["shown"] is None or not frames[k][0]["rows"] + frames[k][1]["rows"] or (
                    after and nxt["shown"] > after["perf"] + after["ahead"] - after["clock"]):
                continue
            # The page's clock for the due moment, from the pair read at the next click.
            shown_late = nxt["shown"] - (due + nxt["perf"] - nxt["clock"])
            changes += 1
            worst = max(worst, shown_late)
            if shown_late > TICK_MS:
                late += 1
                which[k + 1] = which.get(k + 1, 0) + 1
    return late, changes, worst, which


def setup(page, cpu):
    page.cdp("Network.enable")
    page.cdp("Network.setCacheDisabled", cacheDisabled=True)
    page.cdp("Network.setBypassServiceWorker", bypass=True)
    page.cdp("Emulation.setCPUThrottlingRate", rate=cpu)


def first_pictures(driver, page, base, loads, cpu):
    setup(page, cpu)
    page.cdp("Network.emulateNetworkConditions", **SLOW_4G)
    script = page.cdp("Page.addScriptToEvaluateOnNewDocument", source=board.FIRST_PICTURE_JS)["identifier"]
    times = []
    try:
        for _ in range(loads):
            driver.get(base)
            got = browser.wait_until(lambda: driver.execute_script("return window.__painted"), 60)
            if not got:
                sys.exit("bench_phone: the picture never came:\n" + page.screen().dump())
            times.append(got)
        wire = driver.execute_script("""
            return performance.getEntriesByType('navigation').concat(performance.getEntriesByType('resource'))
              .map(e => [e.name.replace(location.origin + '/', '') || 'index.html', e.transferSize, e.encodedBodySize,
                         e.decodedBodySize, e.startTime, e.responseEnd]);""")
    finally:
        page.cdp("Page.removeScriptToEvaluateOnNewDocument", identifier=script)
        page.cdp("Network.emulateNetworkConditions", offline=False, latency=0, downloadThroughput=-1,
                 uploadThroughput=-1)
    return times, wire


def roll(driver, base, rolls, cpu, idle, record=False):
    """Plays `rolls` rolls at this CPU rate; returns the rolling Meter, each roll's clicks, the idle
    Meters (once loaded, and after the rolls once the sound sleeps; none without `idle`) and
    (`record`) the screen as the rolls start and their pictures, as bench_floor has them."""
    page = player.Page(driver, base)
    setup(page, 1)
    page.open()
    page.cdp("Performance.enable", timeDomain="timeTicks")
    idle_meter = rest = None
    if idle:
        time.sleep(1)
        with Meter(page, driver.service.process.pid) as idle_meter:
            time.sleep(idle)
    two_players_by_finger(page)
    driver.execute_script(SPY)
    driver.execute_script(SHOWN)
    past = roll_ends(driver)
    screen = shown_rows(page) if record else None
    if record:
        driver.execute_script(RECORD)
    ends = []
    with throttled(page, cpu), Meter(page, driver.service.process.pid) as rolling:
        for i in range(rolls):
            ends.append(driver.execute_script("return window.__clicks.length"))
            play_roll(page, past, i, 60, "bench_phone")
    clicks = driver.execute_script("return window.__clicks")
    ends.append(len(clicks))
    shown = pictures(driver.execute_script(WRITES)) if record else None
    if idle:
        time.sleep(QUIET_S)
        with Meter(page, driver.service.process.pid) as rest:
            time.sleep(idle)
    return rolling, [clicks[a:b] for a, b in zip(ends, ends[1:])], (idle_meter, rest), (screen, shown)


def merged(meters):
    """One Meter for several stretches measured apart."""
    total = meters[0]
    for m in meters[1:]:
        for k in ("wall", "tasks", "script", "layout", "style", "procs"):
            setattr(total, k, getattr(total, k) + getattr(m, k))
    return total


def measure(driver, page, base, bare, args, out):
    """Adds one round of every measurement of the site at `base` to `out`; `bare` serves its
    page without its program, for its pictures' floor."""
    for cpu in (1, 4):
        times, wire = first_pictures(driver, page, base, args.loads, cpu)
        out.setdefault(("load", cpu), []).extend(times)
        out["wire"] = wire
    # At 1x before the turns at 6x: after six of them the idle page took twice the thread it
    # takes after one.
    rolling, _, (idle, rest), _ = roll(driver, base, 3, 1, args.idle)
    out.setdefault("rolling1", []).append(rolling)
    out.setdefault("idle1", []).append(idle)
    out.setdefault("rest1", []).append(rest)
    # The game and then its pictures alone over as long, turn after turn: the machine's load
    # moves both alike, and their ratio far less than either.
    for _ in range(args.turns):
        rolling, rolls, _, (screen, shown) = roll(driver, base, args.rolls, 6, 0, record=True)
        floor = replayed(driver, player.Page(driver, bare), screen, shown, rolling.wall, 6, also=(SHOWN,))
        out.setdefault("rolls6", []).extend(rolls)
        out.setdefault("rolling6", []).append(rolling)
        out.setdefault("floor6", []).append(floor)


def report(name, out, args, rounds):
    print(f"== {name}")
    for cpu, target in ((1, 800), (4, 1100)):
        times = out[("load", cpu)]
        print(f"slow 4G, CPU {cpu}x: first complete picture median {statistics.median(times):.0f} ms "
              f"(min {min(times):.0f}, max {max(times):.0f} over {len(times)} loads; target {target} ms)")
    print("bytes on the wire at CPU 4x, as fetched (transferSize: body as sent plus headers):")
    total = 0
    for file, transfer, encoded, decoded, start, end in out["wire"]:
        total += transfer
        print(f"  {file:24} {transfer:7} on the wire, body {encoded:7} as sent, {decoded:7} decoded; "
              f"{start:5.0f} to {end:5.0f} ms")
    print(f"  {'in all':24} {total:7} ({total / 1024:.0f} KB; target 75 KB, vantelo.wasm 45 KB)")
    late, changes, worst, which = late_changes(out["rolls6"])
    at = ", ".join(f"{n} at frame {k}" for k, n in sorted(which.items()))
    print(f"CPU 6x: {late} of {changes} die changes more than one tick ({TICK_MS:.1f} ms) late over "
          f"{len(out['rolls6'])} rolls{f' ({at})' if at else ''}, worst {worst:.0f} ms after its tick (target none)")
    turns = len(out["rolling6"])
    ratios = [g.tasks / f.tasks for g, f in zip(out["rolling6"], out["floor6"])]
    game, floor = merged(out["rolling6"]), merged(out["floor6"])
    print(game.report(f"at 6x, while the dice roll ({args.rolls * turns} rolls)", 8))
    print(f"CPU at 6x against its pictures alone (bench_floor's replay, as long after each turn of "
          f"{args.rolls} rolls): the game {100 * game.tasks / game.wall:.2f} %, its pictures "
          f"{100 * floor.tasks / floor.wall:.2f} %; the game over its pictures {game.tasks / floor.tasks:.2f} "
          f"(turns {', '.join(f'{r:.2f}' for r in ratios)}; target under 1.5)")
    print(merged(out["rolling1"]).report(f"at 1x, while the dice roll ({3 * rounds} rolls)", 2))
    print(merged(out["idle1"]).report("at 1x, idle with the clock ticking", 0.3))
    print(merged(out["rest1"]).report(f"at 1x, idle between rolls, {QUIET_S} s after the last (the sound asleep)", 0.3))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--loads", type=int, default=7)
    parser.add_argument("--rolls", type=int, default=3, help="rolls at 6x in each turn")
    parser.add_argument("--turns", type=int, default=6,
                        help="turns of the game at 6x, each followed by its pictures alone")
    parser.add_argument("--idle", type=float, default=10)
    parser.add_argument("--against", type=Path, metavar="SITE",
                        help="another build's site, measured in turns with this one (the machine's load "
                             "moves the CPU figures more than most changes do)")
    args = parser.parse_args()
    sites = [("this build", SITE)] + ([("against", args.against)] if args.against else [])
    for _, site in sites:
        if not (site / "vantelo.wasm").exists():
            sys.exit(f"bench_phone: no browser build in {site}: scripts/web --build")
    rounds = 2 if args.against else 1
    if args.against:  # each round does half the work
        args.loads, args.turns, args.idle = max(1, args.loads // 2 + 1), max(1, (args.turns + 1) // 2), args.idle / 2
    with contextlib.ExitStack() as stack:
        bases = [stack.enter_context(browser.serve(site)) for _, site in sites]
        bares = []
        for _, site in sites:
            folder = Path(tempfile.mkdtemp(prefix="vantelo-floor-"))
            stack.callback(shutil.rmtree, folder, True)
            bare_site(folder, site)
            bares.append(stack.enter_context(browser.serve(folder)))
        driver = browser.chromium(1280, 800)
        stack.callback(browser.quit, driver)
        page = player.Page(driver, bases[0])
        results = [{} for _ in sites]
        for _ in range(rounds):
            for base, bare, out in zip(bases, bares, results):
                measure(driver, page, base, bare, args, out)
        print(machine_line())
        for (name, site), out in zip(sites, results):
            report(f"{name}: {site}", out, args, rounds)


if __name__ == "__main__":
    main()
