#!/usr/bin/python3
"""What the game's pictures cost the browser alone. The rows of the program's screen as the page
shows them, idle at CPU 1x and over rolls at 6x, are recorded with their times, then shown
again at the same times by the page's own rows.js, in the page with no program, no reader
layer and no sound; then drawn instead on a canvas over the screen (a fillRect for each run of
one attribute and a fillText for each glyph), as a page that drew its screen would; and then,
at the same times again, a single cell changed instead. Those are the least a program could
take to show these pictures: with these rows, with a canvas, and with any, beside the game's
own share of the main thread over the same stretch.

    scripts/web --run bench/web/bench_floor.py [--rolls N] [--idle SECONDS]

Build first: scripts/web --build (the site in build/web/site, or VANTELO_SITE)."""
import argparse
import contextlib
import re
import shutil
import sys
import tempfile
import time
from pathlib import Path

from bench_web import Meter, play_roll, roll_ends, throttled, two_players_by_finger
from machine import machine_line
from pagetest import browser, player

SITE = browser.SITE
PAGE = browser.WEB / "page"

# Every row of the screen the page changes, as shown, with its time from the stretch's start:
# the program may hand a picture over before its time, for the page to show then. The rows are
# kept as the browser serializes them and read only once the stretch is over (WRITES), so that
# the recording takes little of the time measured.
RECORD = """
window.__writes = [];
window.__t0 = performance.now();
if (!window.__recording) {
  window.__recording = true;
  const screen = document.getElementById('screen');
  const rows = Array.from(screen.children).filter(e => e.classList.contains('row'));
  new MutationObserver(records => {
    const t = performance.now() - window.__t0, changed = new Set();
    for (const r of records) {
      let n = r.target;
      while (n && n.parentNode !== screen) n = n.parentNode;
      if (n) changed.add(n);
    }
    for (const row of changed) {
      const y = rows.indexOf(row);
      if (y >= 0) window.__writes.push([t, y, row.innerHTML]);
    }
  }).observe(screen, {subtree: true, childList: true, characterData: true, attributes: true,
                      attributeFilter: ['class']});
}
"""

# The rows recorded, each as [time, y, text, attributes].
WRITES = """
const row = document.createElement('div');
return window.__writes.map(([t, y, html]) => {
  row.innerHTML = html;
  let text = '';
  const attrs = [];
  for (const span of row.children) {
    const m = /f(\\d+) b(\\d+)/.exec(span.className), s = span.textContent;
    text += s;
    for (let i = 0; i < s.length; ++i) attrs.push(m ? +m[1] | +m[2] << 4 : 7);
  }
  return [t, y, text, attrs];
});
"""


# The page without its program: the pictures given to rows.js, flushed as the page does when
# the program gives the thread back.
REPLAY = """'use strict';
var VanteloFloor = (function () {
  var WIDTH = VanteloRows.width, HEIGHT = VanteloRows.height;
  // The colours of the text-mode palette; what they are does not change what they cost.
  var PALETTE = ['#000', '#00a', '#0a0', '#0aa', '#a00', '#a0a', '#a50', '#aaa',
                 '#555', '#55f', '#5f5', '#5ff', '#f55', '#f5f', '#ff5', '#fff'];
  var pictures = [], canvas = null, cw = 0, ch = 0;
  function show(rows) {
    for (var i = 0; i < rows.length; ++i) VanteloRows.later(rows[i][0], rows[i][1], rows[i][2]);
    VanteloRows.flush();
  }
  // The screen's rows hidden, and a canvas of the screen's size in device pixels over them.
  function canvasOn(rows) {
    var screen = VanteloRows.screen, r = screen.getBoundingClientRect(), dpr = window.devicePixelRatio || 1;
    var el = document.createElement('canvas');
    el.width = Math.round(r.width * dpr);
    el.height = Math.round(r.height * dpr);
    el.style.cssText = 'position: absolute; left: 0; top: 0; width: ' + r.width + 'px; height: ' + r.height + 'px';
    screen.appendChild(el);
    canvas = el.getContext('2d', {alpha: false});
    canvas.scale(dpr, dpr);
    var style = getComputedStyle(screen);
    canvas.font = style.fontSize + ' ' + style.fontFamily;
    canvas.textBaseline = 'top';
    cw = r.width / WIDTH;
    ch = r.height / HEIGHT;
    screen.querySelectorAll('.row').forEach(function (row) { row.style.visibility = 'hidden'; });
    draw(rows);
  }
  function draw(rows) {
    for (var i = 0; i < rows.length; ++i) {
      var y = rows[i][0], text = rows[i][1], attrs = rows[i][2];
      for (var x = 0, start = 0; x <= WIDTH; ++x) {
        if (x < WIDTH && attrs[x] === attrs[start]) continue;
        canvas.fillStyle = PALETTE[attrs[start] >> 4];
        canvas.fillRect(start * cw, y * ch, (x - start) * cw, ch);
        canvas.fillStyle = PALETTE[attrs[start] & 15];
        // Each glyph in its cell, as the rows' font and spacing put them.
        for (var k = start; k < x; ++k)
          if (text[k] !== ' ') canvas.fillText(text[k], k * cw, y * ch);
        start = x;
      }
    }
  }
  function prepared(rows) {
    return rows.map(function (r) { return [r[0], r[1], Uint8Array.from(r[2])]; });
  }
  (document.fonts ? document.fonts.ready : Promise.resolve()).then(function () {
    document.getElementById('game').classList.add('up');
  });
  return {
    // The screen as the stretch starts: as rows, or on the canvas.
    screen: function (rows, onCanvas) {
      var shown = prepared(rows);
      show(shown);
      if (onCanvas) canvasOn(shown);
    },
    load: function (list) {
      pictures = list.map(function (p) { return [p[0], prepared(p[1])]; });
    },
    // Each picture at its time from now, then done at `wallMs`: as rows, on the canvas, or
    // (`oneCell`) a single cell changed in its place.
    play: function (wallMs, oneCell, done) {
      var t0 = performance.now(), i = 0, n = 0;
      var cell = document.querySelector('#screen .row span').firstChild, was = cell.data;
      var other = was.slice(1) + (was[0] === '*' ? '+' : '*');
      function next() {
        var now = performance.now() - t0;
        for (; i < pictures.length && pictures[i][0] <= now + 0.5; ++i) {
          if (oneCell) cell.data = ++n & 1 ? other : was;
          else if (canvas) draw(pictures[i][1]);
          else show(pictures[i][1]);
        }
        if (i < pictures.length) setTimeout(next, pictures[i][0] - now);
        else setTimeout(done, Math.max(0, wallMs - now));
      }
      next();
    },
  };
})();
"""


def bare_site(folder, site=SITE):
    """The site's page with rows.js and fit.js alone, and REPLAY."""
    html = (site / "index.html").read_text()
    html = re.sub(r"<script[^>]*></script>\n?", "", html)
    html = re.sub(r'<link rel="(preload|manifest)"[^>]*>\n?', "", html)
    html = html.replace('<p id="loading">', '<p id="loading" hidden>')  # loader.js hides it
    scripts = "".join(f'<script src="{name}" defer></script>\n'
                      for name in ("protocol.js", "rows.js", "fit.js", "replay.js"))
    (folder / "index.html").write_text(html.replace("</head>", scripts + "</head>"))
    (folder / "protocol.js").write_text(browser.build_tool("make_protocol").script())
    (folder / "replay.js").write_text(REPLAY)
    for name in ("rows.js", "fit.js"):
        shutil.copy(PAGE / name, folder / name)
    for name in ("vantelo.css", "dejavu-sans-mono.woff2"):
        shutil.copy(site / name, folder / name)


def pictures(writes, gap_ms=5.0):
    """The rows written in one go (no more than `gap_ms` apart), as one picture at its first's time."""
    out = []
    for t, y, text, attrs in writes:
        if out and t - out[-1][2] <= gap_ms:
            out[-1][1].append([y, text, attrs])
            out[-1][2] = t
        else:
            out.append([t, [[y, text, attrs]], t])
    return [[t, rows] for t, rows, _ in out]


def shown_rows(page):
    """The screen as it is shown, each row as [y, text, attributes]."""
    s = page.screen()
    return [[y, s.text[y], [fore | back << 4 for fore, back in (s.colour(x, y) for x in range(len(s.text[y])))]]
            for y in range(len(s.text))]


def recorded(driver, page, stretch):
    """The game's screen as the stretch starts, its Meter and its pictures."""
    screen = shown_rows(page)
    driver.execute_script(RECORD)
    with Meter(page, driver.service.process.pid) as meter:
        stretch()
    return screen, meter, pictures(driver.execute_script(WRITES))


def replayed(driver, page, screen, shown, wall, cpu, one_cell=False, on_canvas=False, rolls=True, also=()):
    """The bare page's Meter over `wall` seconds at `cpu`, showing the same pictures (as rows,
    or on a canvas), or changing one cell at their times. The page carries the benchmark's own
    watchers of the screen that the game's stretch carried, so that each change of a row costs
    them alike: the recorder (RECORD), over `rolls` roll_ends's watch, and the scripts `also`."""
    driver.get(page.base)
    page.cdp("Performance.enable", timeDomain="timeTicks")
    driver.set_script_timeout(30)
    driver.execute_async_script("document.fonts.ready.then(() => arguments[0]())")
    driver.execute_script("VanteloFloor.screen(arguments[0], arguments[2]); VanteloFloor.load(arguments[1]);",
                          screen, shown, on_canvas)
    if rolls:
        roll_ends(driver)
    for script in (RECORD,) + tuple(also):
        driver.execute_script(script)
    time.sleep(2)
    driver.set_script_timeout(wall + 30)
    with throttled(page, cpu), Meter(page, driver.service.process.pid) as meter:
        driver.execute_async_script("VanteloFloor.play(arguments[0], arguments[1], arguments[2]);",
                                    wall * 1000, one_cell)
    return meter


def share(m):
    return f"{100 * m.tasks / m.wall:.2f} % ({m.tasks:.3f} s over {m.wall:.1f} s)"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--rolls", type=int, default=10)
    parser.add_argument("--idle", type=float, default=10)
    args = parser.parse_args()
    if not (SITE / "vantelo.wasm").exists():
        sys.exit(f"bench_floor: no browser build in {SITE}: scripts/web --build")
    with contextlib.ExitStack() as stack:
        folder = Path(tempfile.mkdtemp(prefix="vantelo-floor-"))
        stack.callback(shutil.rmtree, folder, True)
        bare_site(folder)
        base = stack.enter_context(browser.serve(SITE))
        bare_base = stack.enter_context(browser.serve(folder))
        driver = browser.chromium(1280, 800)
        stack.callback(browser.quit, driver)

        game = player.Page(driver, base).open()
        game.cdp("Performance.enable", timeDomain="timeTicks")
        time.sleep(1)
        idle = recorded(driver, game, lambda: time.sleep(args.idle))
        two_players_by_finger(game)
        past = roll_ends(driver)

        def play():
            for i in range(args.rolls):
                play_roll(game, past, i, 60, "bench_floor")
        with throttled(game, 6):
            rolling = recorded(driver, game, play)

        bare = player.Page(driver, bare_base)
        floors = [(replayed(driver, bare, screen, shown, meter.wall, cpu, rolls=rolls),
                   replayed(driver, bare, screen, shown, meter.wall, cpu, on_canvas=True, rolls=rolls),
                   replayed(driver, bare, screen, shown, meter.wall, cpu, one_cell=True, rolls=rolls))
                  for (screen, meter, shown), cpu, rolls in ((idle, 1, False), (rolling, 6, True))]
    print(machine_line())
    for what, target, (_, meter, shown), (alone, drawn, one) in (
            ("at 1x, idle with the clock ticking", 0.3, idle, floors[0]),
            (f"at 6x, while the dice roll ({args.rolls} rolls)", 8, rolling, floors[1])):
        rows = sum(len(p[1]) for p in shown)
        print(f"CPU {what} (target under {target} %):")
        for name, m in (("the game", meter), (f"its {len(shown)} pictures ({rows} rows) alone", alone),
                        ("the same pictures drawn on a canvas", drawn), ("one cell changed at the same times", one)):
            of_game = "" if m is meter else f", {100 * m.tasks / meter.tasks:.0f} % of the game's"
            print(f"  {name:<40} {share(m)}{of_game}")


if __name__ == "__main__":
    main()
