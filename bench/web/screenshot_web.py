#!/usr/bin/python3
"""A picture of the real page in headless Chromium, for the README: a game started and
the dice stopped, so that shutters are open.

    scripts/web --run bench/web/screenshot_web.py [--out FILE | --docs] [--size WxH]

The picture goes to build/web/web.png; --docs: to the README's docs/web.png."""
import argparse
import sys
from pathlib import Path

from pagetest import board, browser, player

SITE = browser.SITE


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--out", default=str(browser.ROOT / "build" / "web" / "web.png"))
    where.add_argument("--docs", action="store_const", dest="out", const=str(browser.ROOT / "docs" / "web.png"))
    parser.add_argument("--size", default="1000x640")
    args = parser.parse_args()
    width, height = map(int, args.size.split("x"))
    if not (SITE / "vantelo.wasm").exists():
        sys.exit(f"screenshot_web: no browser build in {SITE}: scripts/web --build")
    with browser.serve(SITE) as base:
        driver = browser.chromium(width, height)
        try:
            page = player.Page(driver, base)
            # The viewport itself, whatever the window's frame takes.
            page.cdp("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1,
                     mobile=False)
            page.open()
            page.click(*board.option(2))  # "2 joueurs"
            page.key("Enter")
            page.wait_roll_over(still=0.6)
            Path(args.out).write_bytes(driver.get_screenshot_as_png())
            print(f"wrote {args.out}")
        finally:
            browser.quit(driver)


if __name__ == "__main__":
    main()
