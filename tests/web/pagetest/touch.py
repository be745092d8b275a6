"""A phone in Chromium: its screen through the DevTools protocol's mobile emulation, and
fingers as real touch events on the page's cells."""
import time

LANDSCAPE = (844, 390)
PORTRAIT = (390, 844)


def emulate(page, width, height, scale=3):
    """The tab becomes a phone (or tablet): viewport, pixel ratio, mobile layout, touch."""
    page.cdp("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=scale,
             mobile=True, screenOrientation={"type": "landscapePrimary" if width > height else "portraitPrimary",
                                             "angle": 90 if width > height else 0})
    page.cdp("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)


def desktop(page):
    page.cdp("Emulation.setTouchEmulationEnabled", enabled=False)
    page.cdp("Emulation.clearDeviceMetricsOverride")


def finger(page, kind, point=None):
    page.cdp("Input.dispatchTouchEvent", type=kind,
             touchPoints=[] if point is None else [{"x": point[0], "y": point[1], "id": 1}])


def tap(page, x, y):
    """A finger down and up on cell (x, y)."""
    point = page.cell_point(x, y)
    finger(page, "touchStart", point)
    finger(page, "touchEnd")


def slide(page, start, end, steps=5):
    """A finger down on the viewport point `start`, moved to `end`, lifted there."""
    x0, y0 = start
    finger(page, "touchStart", (x0, y0))
    for i in range(1, steps + 1):
        finger(page, "touchMove", (x0 + (end[0] - x0) * i / steps, y0 + (end[1] - y0) * i / steps))
        time.sleep(0.01)
    finger(page, "touchEnd")


def view(page):
    """Where the page stands: its zoom and scroll, and what could scroll at all."""
    return page.d.execute_script("""
        const e = document.scrollingElement;
        return {scale: visualViewport.scale, x: scrollX, y: scrollY, top: visualViewport.pageTop,
                left: visualViewport.pageLeft, tooWide: e.scrollWidth > innerWidth,
                tooTall: e.scrollHeight > innerHeight};""")


STILL = {"scale": 1, "x": 0, "y": 0, "top": 0, "left": 0, "tooWide": False, "tooTall": False}


def boxes(page):
    """The viewport and the page's boxes (screen, hint line, sideways line, contrast switch) in CSS pixels;
    a line not shown has no box; `cut` says a line's text overflows its box."""
    return page.d.execute_script("""
        const box = id => {
          const e = document.getElementById(id), r = e.getBoundingClientRect();
          if (getComputedStyle(e).display === 'none' || r.height === 0) return null;
          return {left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height,
                  cut: e.scrollWidth > e.clientWidth + 1, text: e.textContent};
        };
        return {vw: innerWidth, vh: innerHeight, screen: box('screen'), hint: box('hint'), turn: box('turn'),
                contrast: box('contrast')};""")
