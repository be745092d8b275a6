#!/usr/bin/python3
"""Where the page's main thread spends its time: a Chromium trace (devtools.timeline) over a
stretch idle with the clock ticking and over a few rolls, at a CPU rate, summed by event
(self time: an event's time less that of the events inside it), with the tasks that woke
the thread counted by what woke it.

    scripts/web --run bench/web/trace_page.py [--cpu RATE] [--idle SECONDS] [--rolls N] [--rounds N]
                                              [--site SITE]... [--top N] [--profile] [--json FILE]
                                              [--invalidations]

The site in build/web/site, VANTELO_SITE or --site; several --site are measured in turns, round
after round, so that the machine's load weighs on each alike. --profile adds V8's samples by
function (the program's by name in a build linked with --profiling-funcs). The DevTools connection
is wsproto's, which Debian's selenium brings."""
import argparse
import contextlib
import json
import socket
import time
import urllib.parse
import urllib.request
from collections import defaultdict
from pathlib import Path

from wsproto import ConnectionType, WSConnection
from wsproto.events import AcceptConnection, CloseConnection, Ping, Request, TextMessage

from bench_web import play_roll, roll_ends, throttled, two_players_by_finger
from machine import machine_line
from pagetest import browser, player

KEEP = []  # raw profiles, with --json

CATEGORIES = ["devtools.timeline", "disabled-by-default-devtools.timeline", "disabled-by-default-devtools.timeline.frame",
              "toplevel", "v8.execute", "blink", "cc", "gpu", "viz"]
# What changed the layout or style, with --invalidations: it records a stack at each change of
# the page, which makes the scripts that change it look several times dearer than they are.
INVALIDATIONS = "disabled-by-default-devtools.timeline.invalidationTracking"


class Cdp:
    """A DevTools connection of its own to the browser (chromedriver keeps its own): tracing
    sends its events, which chromedriver's commands do not pass on."""

    def __init__(self, address):
        with urllib.request.urlopen(f"http://{address}/json/version", timeout=10) as r:
            url = urllib.parse.urlparse(json.load(r)["webSocketDebuggerUrl"])
        self.sock = socket.create_connection((url.hostname, url.port), timeout=60)
        self.ws = WSConnection(ConnectionType.CLIENT)
        self.sock.sendall(self.ws.send(Request(host=url.netloc, target=url.path)))
        self.next_id, self.parts, self.queue = 0, [], []
        while not any(isinstance(e, AcceptConnection) for e in self._read()):
            pass

    def _read(self):
        data = self.sock.recv(1 << 20)
        if not data:
            raise ConnectionError("DevTools closed")
        self.ws.receive_data(data)
        got = []
        for e in self.ws.events():
            if isinstance(e, TextMessage):
                self.parts.append(e.data)
                if e.message_finished:
                    self.queue.append(json.loads("".join(self.parts)))
                    self.parts = []
            elif isinstance(e, Ping):
                self.sock.sendall(self.ws.send(e.response()))
            elif isinstance(e, CloseConnection):
                raise ConnectionError("DevTools closed")
            got.append(e)
        return got

    def send(self, method, **params):
        self.next_id += 1
        self.sock.sendall(self.ws.send(TextMessage(json.dumps({"id": self.next_id, "method": method,
                                                                "params": params}))))
        return self.next_id

    def messages(self):
        while True:
            while self.queue:
                yield self.queue.pop(0)
            self._read()

    def close(self):
        self.sock.close()


def traced(cdp, work, page=None):
    """The trace events of the whole browser while `work()` runs."""
    cdp.send("Tracing.start", traceConfig={"includedCategories": CATEGORIES, "recordMode": "recordContinuously"},
             transferMode="ReportEvents", bufferUsageReportingInterval=1000)
    time.sleep(0.5)  # tracing reaches the renderer a moment later
    profile = profiled(page, work) if page else work()
    cdp.send("Tracing.end")
    events = []
    for m in cdp.messages():
        if m.get("method") == "Tracing.dataCollected":
            events.extend(m["params"]["value"])
        elif m.get("method") == "Tracing.tracingComplete":
            return events, profile


def profiled(page, work):
    """V8's samples of the page's scripts (the program's functions by name in a build linked
    with --profiling-funcs) while `work()` runs: self milliseconds by function."""
    page.cdp("Profiler.enable")
    page.cdp("Profiler.setSamplingInterval", interval=100)
    page.cdp("Profiler.start")
    work()
    profile = page.cdp("Profiler.stop")["profile"]
    if KEEP:
        KEEP.append(profile)
    frames = {n["id"]: n["callFrame"] for n in profile["nodes"]}
    took = defaultdict(float)
    for node, delta in zip(profile["samples"], profile["timeDeltas"][1:] + [0]):
        f = frames[node]
        took[f"{f['functionName'] or '(anonymous)'} {f['url'].rsplit('/', 1)[-1]}"] += delta / 1000
    return took


def main_thread(events):
    """(pid, tid) of the page's renderer main thread: the one that ran the program's frames."""
    names = {(e["pid"], e["tid"]): e["args"]["name"] for e in events
             if e.get("ph") == "M" and e.get("name") == "thread_name"}
    busy = defaultdict(float)
    for e in events:
        if names.get((e["pid"], e["tid"])) == "CrRendererMain" and e.get("ph") == "X":
            busy[(e["pid"], e["tid"])] += e.get("dur", 0)
    return max(busy, key=busy.get)


def label(e):
    """An event's name, with what it ran where that tells more (the script, the timer)."""
    name, data = e["name"], e.get("args", {}).get("data", {}) or {}
    if name in ("FunctionCall", "EvaluateScript", "v8.callFunction"):
        fn = data.get("functionName") or ""
        url = (data.get("url") or "").rsplit("/", 1)[-1]
        if fn or url:
            return f"{name} {url}:{fn}"
    if name == "EventDispatch" and data.get("type"):
        return f"EventDispatch {data['type']}"
    return name


def spans(events, where):
    """Complete spans of one thread as (start, end, label, depth), B/E pairs joined."""
    out, open_ = [], []
    for e in sorted((e for e in events if (e["pid"], e["tid"]) == where and e.get("ph") in "XBE"),
                    key=lambda e: (e["ts"], -e.get("dur", 0))):
        if e["ph"] == "X":
            out.append((e["ts"], e["ts"] + e.get("dur", 0), label(e)))
        elif e["ph"] == "B":
            open_.append(e)
        elif open_:
            b = open_.pop()
            out.append((b["ts"], e["ts"], label(b)))
    return sorted(out, key=lambda s: (s[0], -(s[1] - s[0])))


# What a task of the main thread was, by the first of these that names an event inside it.
# The page's scripts are one minified file: its calls from a timer are the program's wakes and
# the page showing a face the program sent ahead (wake_parts counts the program's apart).
KINDS = (("ProxyMain::BeginMainFrame", "a frame"), ("EventDispatch key", "a key (the program runs inside it)"),
         ("EvaluateScript", "the benchmark's own scripts"),
         ("FunctionCall vantelo-page.js:", "the page's timers: the program woken, or a face shown"),
         ("TimerBase::run", "another timer"))


def tally(events, into):
    """Adds one trace's main thread to `into`: wall time, tasks by kind, self time by event."""
    where = main_thread(events)
    stamps = [e["ts"] for e in events if e.get("ph") in "XBE" and e.get("ts")]
    into["wall"] = into.get("wall", 0) + (max(stamps) - min(stamps))
    kinds = into.setdefault("kinds", defaultdict(lambda: [0, 0.0]))
    own = into.setdefault("self", defaultdict(float))
    count = into.setdefault("count", defaultdict(int))
    stack = []  # [end, label, time of the events inside, start]
    task = None  # [start, end, names inside]

    def close(until):
        while stack and stack[-1][0] <= until:
            end, name, inner, start = stack.pop()
            own[name] += (end - start) - inner
            if stack:
                stack[-1][2] += end - start

    def done(t):
        if t:
            kind = next((k for m, k in KINDS if any(m in name for name in t[2])), "other")
            kinds[kind][0] += 1
            kinds[kind][1] += t[1] - t[0]

    for start, end, name in spans(events, where):
        close(start)
        if stack and end > stack[-1][0]:
            end = stack[-1][0]
        if not stack:
            done(task)
            task = [start, end, set()]
        task[2].add(name)
        count[name] += 1
        stack.append([end, name, 0.0, start])
    close(float("inf"))
    done(task)


def report(into, top):
    ms = lambda us: us / 1000
    tasks = sum(d for _, d in into["kinds"].values())
    lines = [f"  main thread: {ms(tasks):.0f} ms in tasks over {into['wall'] / 1e6:.1f} s "
             f"({100 * tasks / into['wall']:.2f} %); by what the task was:"]
    for kind, (n, d) in sorted(into["kinds"].items(), key=lambda kv: -kv[1][1]):
        lines.append(f"  {ms(d):9.1f} ms {n:6}  {kind}")
    lines.append(f"  {'self ms':>9} {'count':>9}  event")
    for name in sorted(into["self"], key=into["self"].get, reverse=True)[:top]:
        lines.append(f"  {ms(into['self'][name]):9.1f} {into['count'][name]:9}  {name}")
    if into.get("profile"):
        lines.append("  scripts' samples, self ms by function:")
        prof = into["profile"]
        for name in sorted(prof, key=prof.get, reverse=True)[:top]:
            lines.append(f"  {prof[name]:9.1f}  {name[:140]}")
    return "\n".join(lines)


def measure(driver, cdp, base, args, out, keep):
    page = player.Page(driver, base).open()
    time.sleep(1)
    stretches = []
    if args.idle:
        with throttled(page, args.cpu):
            stretches.append(("idle",) + traced(cdp, lambda: time.sleep(args.idle), args.profile and page))
    if args.rolls:
        two_players_by_finger(page)
        past = roll_ends(driver)

        def play():
            for i in range(args.rolls):
                play_roll(page, past, i, 60, "trace_page")
        with throttled(page, args.cpu):
            stretches.append(("rolls",) + traced(cdp, play, args.profile and page))
    for what, events, profile in stretches:
        into = out.setdefault(what, {})
        tally(events, into)
        if profile:
            for k, v in profile.items():
                into.setdefault("profile", defaultdict(float))[k] += v
        if keep:
            keep.with_suffix(f".{what}.json").write_text(json.dumps(events))
            if profile:
                keep.with_suffix(f".{what}.cpuprofile").write_text(json.dumps(KEEP.pop(1)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--cpu", type=float, default=1)
    parser.add_argument("--idle", type=float, default=5)
    parser.add_argument("--rolls", type=int, default=3)
    parser.add_argument("--rounds", type=int, default=1)
    parser.add_argument("--site", type=Path, action="append")
    parser.add_argument("--top", type=int, default=25)
    parser.add_argument("--profile", action="store_true", help="V8's samples as well, by function")
    parser.add_argument("--json", type=Path, help="also keep the raw events of the last round (and profiles)")
    parser.add_argument("--invalidations", action="store_true", help="also trace what changed the layout or style")
    args = parser.parse_args()
    if args.invalidations:
        CATEGORIES.append(INVALIDATIONS)
    sites = args.site or [browser.SITE]
    if args.json:
        KEEP.append(None)
    with contextlib.ExitStack() as stack:
        bases = [stack.enter_context(browser.serve(site)) for site in sites]
        driver = browser.chromium(1280, 800)
        stack.callback(browser.quit, driver)
        cdp = Cdp(driver.capabilities["goog:chromeOptions"]["debuggerAddress"])
        stack.callback(cdp.close)
        results = [{} for _ in sites]
        for r in range(args.rounds):
            for i, (base, out) in enumerate(zip(bases, results)):
                last = r == args.rounds - 1
                keep = args.json and last and args.json.with_suffix(f".{i}.json" if len(sites) > 1 else ".json")
                measure(driver, cdp, base, args, out, keep)
    print(machine_line())
    for site, out in zip(sites, results):
        for what, into in out.items():
            print(f"== {site}: CPU {args.cpu:g}x, {what} ({args.rounds} rounds)")
            print(report(into, args.top))


if __name__ == "__main__":
    main()
