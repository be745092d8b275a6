#!/usr/bin/python3
"""The page played offline in Debian's headless Chromium: time from a reload with the network
gone (and the server stopped) to the first complete picture, against the same reload online;
and what the service worker keeps, which should be the page's own files and nothing else.

    scripts/web --run bench/web/bench_offline.py [SITE]     SITE: the built site (default build/web/site)
"""
import statistics
import sys
import time
from pathlib import Path

from machine import machine_line
from pagetest import board, browser

make_worker = browser.build_tool("make_worker")

RELOADS = 10


def reloads(driver, n):
    frames, pictures = [], []
    for _ in range(n):
        driver.refresh()
        got = browser.wait_until(lambda: driver.execute_script("return window.__painted"), 20)
        if not got:
            sys.exit("bench_offline.py: the page never showed its picture")
        frames.append(got)
        pictures.append(driver.execute_script("return window.__picture"))
    return frames, pictures


def line(what, values):
    print(f"{what}: median {statistics.median(values):.0f} ms, best {min(values):.0f} ms, "
          f"worst {max(values):.0f} ms ({len(values)} reloads)")


def main():
    site = Path(sys.argv[1]) if len(sys.argv) > 1 else browser.SITE
    if not (site / "sw.js").exists():
        sys.exit(f"bench_offline.py: no browser build in {site} (scripts/web --build)")
    machine = machine_line()
    server = browser.Server(site)
    base = server.up()
    driver = browser.chromium()
    try:
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": board.FIRST_PICTURE_JS})
        driver.get(base)
        if not browser.wait_until(lambda: browser.controlled(driver), 20):
            sys.exit("bench_offline.py: the service worker never took the page")
        files = make_worker.page_files(site)

        def installed():
            c = browser.kept(driver)
            return c if isinstance(c, dict) and any(len(f) == len(files) for f in c.values()) else None

        kept = browser.wait_until(installed, 20)
        online = reloads(driver, RELOADS)
        server.down()
        browser.network(driver, online=False)
        time.sleep(0.2)
        offline = reloads(driver, RELOADS)
    finally:
        browser.quit(driver)

    print(machine)
    line("first picture after an offline reload", offline[0])
    line("  (complete in the page, before its frame)", offline[1])
    line("first picture after an online reload, for comparison", online[0])
    caches = kept or {}
    entries = {name: size for c in caches.values() for name, size in c.items()}
    print(f"kept by the service worker: {len(caches)} cache(s), {len(entries)} files, "
          f"{sum(entries.values())} bytes")
    for name, size in sorted(entries.items(), key=lambda e: -e[1]):
        print(f"  {name:24} {size:8} bytes")
    own = len(caches) == 1 and sorted(entries) == sorted(files)
    print(f"only the page's own files: {'yes' if own else 'no'}")
    if not own:
        print(f"  the page loads: {' '.join(files)}")


if __name__ == "__main__":
    main()
