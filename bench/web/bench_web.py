#!/usr/bin/python3
"""What the page costs in a browser: bytes sent, page load to first complete picture in
headless Chromium and how much the page moves meanwhile, and CPU while idle with the
clock ticking and while the dice roll.

    scripts/web --run bench/web/bench_web.py [--loads N] [--idle SECONDS] [--rolls N]

The site in build/web/site, or VANTELO_SITE."""
import argparse
import contextlib
import os
import statistics
import sys
import time
from pathlib import Path

from machine import machine_line
from pagetest import board, browser, player, touch

make_worker = browser.build_tool("make_worker")

SITE = browser.SITE
# The layout shifts of a load, as Chromium scores them.
SHIFTS = """
window.__shift = 0;
new PerformanceObserver(list => { for (const e of list.getEntries()) window.__shift += e.value; })
  .observe({type: 'layout-shift', buffered: true});
"""

def roll_ends(driver):
    """The page counts the rolls that end (a shutter takes the focus at each end), so that
    watching costs next to nothing; returns a function that waits, inside the page, for the
    count to pass a number: one script for the whole roll, not a poll every half second on
    the main thread being measured."""
    driver.execute_script("""
        const row = document.querySelectorAll('#screen .row')[arguments[0]];
        window.__rolls = 0;
        window.__rollsPast = null;  // [count, done] of the script waiting
        let focused = row.textContent.includes('╔');
        new MutationObserver(() => {
          const now = row.textContent.includes('╔');
          if (now && !focused) window.__rolls++;
          focused = now;
          const w = window.__rollsPast;
          if (w && window.__rolls > w[0]) {
            window.__rollsPast = null;
            w[1](true);
          }
        }).observe(row, {subtree: true, childList: true, characterData: true});""", board.SHUTTER_TOP)

    def past(i, timeout):
        driver.set_script_timeout(timeout + 5)
        return driver.execute_async_script("""
            const [i, ms, done] = arguments;
            if (window.__rolls > i) return done(true);
            window.__rollsPast = [i, done];
            setTimeout(() => { if (window.__rollsPast) { window.__rollsPast = null; done(false); } }, ms);""",
                                           i, int(timeout * 1000))
    return past


def two_players_by_finger(page):
    """Chooses "2 joueurs" with a finger, as on a phone: a mouse left over the page would be
    hit-tested again after every frame, which no phone does."""
    touch.tap(page, *board.option(2))
    page.wait(lambda s: board.option_set(s, 2), 10, "2 joueurs")


@contextlib.contextmanager
def throttled(page, rate):
    """The page's CPU slowed `rate` times meanwhile, and back to 1x after."""
    page.cdp("Emulation.setCPUThrottlingRate", rate=rate)
    try:
        yield
    finally:
        page.cdp("Emulation.setCPUThrottlingRate", rate=1)


def play_roll(page, past, i, timeout, tool):
    """Roll `i` (from 0) of a game of two players who end every turn at once: Enter starts
    the game, Alt+S ends the turn and the next player rolls; back when the page has seen it
    end (`past`, from roll_ends)."""
    if i == 0:
        page.key("Enter")
    else:
        page.alt("s")
    if not past(i, timeout):
        sys.exit(f"{tool}: the roll did not end\n" + page.screen().dump())


def tree_cpu(root):
    """User + system seconds of a process and each of its descendants, from /proc."""
    children, times = {}, {}
    tick = os.sysconf("SC_CLK_TCK")
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            fields = (entry / "stat").read_text().rsplit(")", 1)[1].split()
        except OSError:
            continue
        pid = int(entry.name)
        children.setdefault(int(fields[1]), []).append(pid)
        times[pid] = (int(fields[11]) + int(fields[12])) / tick
    tree, todo = {}, [root]
    while todo:
        pid = todo.pop()
        tree[pid] = times.get(pid, 0.0)
        todo.extend(children.get(pid, []))
    return tree


def cpu_between(before, after):
    """CPU seconds spent between two tree_cpu snapshots by the processes alive at the end."""
    return sum(t - before.get(pid, 0.0) for pid, t in after.items())


class Meter:
    """CPU of the page over a stretch: its main thread's task time (Chromium's metrics) and
    all of Chromium's processes (from /proc)."""

    def __init__(self, page, browser_pid):
        self.page, self.pid = page, browser_pid

    def __enter__(self):
        self.before = self.task_seconds()
        self.procs = tree_cpu(self.pid)
        self.t0 = time.monotonic()
        return self

    def __exit__(self, *exc):
        self.wall = time.monotonic() - self.t0
        after = self.task_seconds()
        self.tasks, self.script, self.layout, self.style = (a - b for a, b in zip(after, self.before))
        self.procs = cpu_between(self.procs, tree_cpu(self.pid))

    def task_seconds(self):
        """The main thread's time in tasks; in scripts (the program and the page's own), in
        layout and in style; the rest of it is mostly painting and handing frames over."""
        metrics = {m["name"]: m["value"] for m in self.page.cdp("Performance.getMetrics")["metrics"]}
        return tuple(metrics[k] for k in ("TaskDuration", "ScriptDuration", "LayoutDuration", "RecalcStyleDuration"))

    def report(self, what, target):
        return (f"CPU {what}: {100 * self.tasks / self.wall:.2f} % of the page's main thread "
                f"({self.tasks:.3f} s over {self.wall:.1f} s; target under {target} %), of which scripts "
                f"{100 * self.script / self.wall:.2f} %, layout {100 * self.layout / self.wall:.2f} %, style "
                f"{100 * self.style / self.wall:.2f} %; all of Chromium's processes {100 * self.procs / self.wall:.2f} %")


WORKER = "sw.js"


def served(path):
    """A file's size as it is and as serve.py sends it to a browser taking gzip, and one
    taking brotli too: the copies the build wrote beside it where there are any (a copy
    only where it is smaller), the file as it is where not."""
    raw = path.stat().st_size
    copy = lambda suffix: (path.with_name(path.name + suffix).stat().st_size
                           if path.with_name(path.name + suffix).is_file() else None)
    gz, br = copy(".gz"), copy(".br")
    return raw, gz, br


def sizes():
    """Every file a first visit fetches: the page's own list (the worker keeps the same),
    and the worker the page registers."""
    total = [0, 0, 0]
    lines = [f"  {'file':24} {'bytes':>8} {'gzip':>8} {'brotli':>8}"]
    names = make_worker.page_files(SITE) + [WORKER]
    for name in names:
        raw, gz, br = served(SITE / name)
        sent = (raw, gz or raw, br or gz or raw)
        total = [t + n for t, n in zip(total, sent)]
        show = lambda n: f"{n:8}" if n is not None else f"{'as is':>8}"
        lines.append(f"  {name:24} {raw:8} {show(gz)} {show(br)}")
    raw, gz, br = total
    lines.append(f"a first visit: {len(names)} files, {raw} bytes ({raw / 1024:.0f} KB); sent with gzip {gz} "
                 f"({gz / 1024:.0f} KB), with brotli {br} ({br / 1024:.0f} KB; target 250 KB)")
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--loads", type=int, default=10)
    parser.add_argument("--idle", type=float, default=10)
    parser.add_argument("--rolls", type=int, default=3)
    args = parser.parse_args()
    if not (SITE / "vantelo.wasm").exists():
        sys.exit(f"bench_web: no browser build in {SITE}: scripts/web --build")
    print(machine_line())
    print("\n".join(sizes()))
    with browser.serve(SITE) as base:
        driver = browser.chromium(1280, 800)
        try:
            page = player.Page(driver, base)
            chromium_pid = driver.service.process.pid
            # Every load from the server, none from the cache.
            page.cdp("Network.enable")
            page.cdp("Network.setCacheDisabled", cacheDisabled=True)
            script = page.cdp("Page.addScriptToEvaluateOnNewDocument", source=board.FIRST_PICTURE_JS)["identifier"]
            shift_script = page.cdp("Page.addScriptToEvaluateOnNewDocument", source=SHIFTS)["identifier"]
            times, shifts = [], []
            for _ in range(args.loads):
                driver.get(base)
                got = browser.wait_until(lambda: driver.execute_script("return window.__painted"), 20)
                if not got:
                    sys.exit("bench_web: the picture never came:\n" + page.screen().dump())
                times.append(got)
                time.sleep(0.3)
                shifts.append(driver.execute_script("return window.__shift"))
            page.cdp("Page.removeScriptToEvaluateOnNewDocument", identifier=script)
            page.cdp("Page.removeScriptToEvaluateOnNewDocument", identifier=shift_script)
            print(f"page load to first complete picture: median {statistics.median(times):.0f} ms "
                  f"(min {min(times):.0f}, max {max(times):.0f} over {len(times)} loads, cache off; target 300 ms)")
            print(f"layout shift of a load: max {max(shifts):.3f}, {sum(s > 0 for s in shifts)} of {len(shifts)} "
                  "loads with any (target 0)")

            page.open()
            page.cdp("Performance.enable", timeDomain="timeTicks")
            time.sleep(1)
            with Meter(page, chromium_pid) as idle:
                time.sleep(args.idle)
            print(idle.report("while idle, clock ticking", 1))

            page.click(*board.option(2))  # "2 joueurs"
            page.wait(lambda s: board.option_set(s, 2), 10, "2 joueurs")
            past = roll_ends(driver)
            with Meter(page, chromium_pid) as rolling:
                # Two players who end every turn at once.
                for i in range(args.rolls):
                    play_roll(page, past, i, 30, "bench_web")
            print(rolling.report(f"while the dice roll ({args.rolls} roll{'' if args.rolls == 1 else 's'})", 5))
        finally:
            browser.quit(driver)


if __name__ == "__main__":
    main()
