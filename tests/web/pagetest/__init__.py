"""The real page in Debian's headless Chromium, for the browser tests, the benchmarks and
the screenshot: browser (Chromium and the site's server), screen (reading the page's screen
back), board (where VANTELO's controls are), player (keys and mouse, and waiting on the
screen), touch (a phone's fingers), case (the tests' common start), webkit (the same tests in
WebKit, with WebDriver's standard keys and mouse), firefox (in Firefox, through WebDriver BiDi),
faults (a server whose files are slow, fail or hang), orca (the Orca screen reader on a desktop of
its own, with a real browser window)."""
