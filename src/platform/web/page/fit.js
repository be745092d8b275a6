// The screen's size: the widest cell of whole device pixels that fits the window with the
// lines below it, and the row of whole device pixels that its glyphs fill. A run is as wide
// as its cells (rows.js), not as its text: cells of a fraction of a pixel, each run's text
// rounded on its own, put a run's edge on another pixel from row to row, and the frames'
// sides and the buttons' edges broke into notches.
'use strict';

(function () {
  // The font's cell: its advance wide, ascent + descent tall (font.json).
  var FONT = VanteloProtocol.font;
  var CELL_RATIO = FONT.row / FONT.advance, EM_PER_CELL = FONT.unitsPerEm / FONT.advance;
  var WIDTH = VanteloRows.width, HEIGHT = VanteloRows.height, screenEl = VanteloRows.screen;

  // 80 cells of the font as the browser lays them out.
  var probe = document.createElement('span');
  probe.className = 'probe';
  probe.setAttribute('aria-hidden', 'true');
  probe.textContent = '\u2500'.repeat(WIDTH);
  screenEl.appendChild(probe);

  // A length of whole device pixels, to the layout's sixty-fourth of a pixel: a multiple
  // of that sums without rounding, so that a run's place is the same whatever runs come
  // before it.
  function layoutPx(devicePx, dpr) {
    return Math.round(devicePx / dpr * 64) / 64;
  }

  // In the layout viewport: on a phone a screen wider than the page zooms it out, and
  // innerWidth would grow with the screen it is meant to bound.
  function fit() {
    var root = document.documentElement;
    var below = document.getElementById('game').offsetHeight - screenEl.offsetHeight + 12;
    var dpr = window.devicePixelRatio || 1;
    var byWidth = (root.clientWidth - 8) / WIDTH;
    var byHeight = (root.clientHeight - below) / HEIGHT / CELL_RATIO;
    var cellDevice = Math.max(1, Math.floor(Math.min(byWidth, byHeight) * dpr));
    var cellPx = layoutPx(cellDevice, dpr);
    // The row no taller than the glyphs, so that their vertical lines join; what they
    // overhang, under a device pixel, the row cuts.
    var rowPx = Math.min(layoutPx(Math.max(2, Math.floor(cellDevice * CELL_RATIO)), dpr),
                         Math.floor(cellPx * CELL_RATIO * 64) / 64);
    screenEl.style.setProperty('--row', rowPx + 'px');
    screenEl.style.setProperty('--cell', cellPx + 'px');
    screenEl.style.setProperty('--font', (cellPx * EM_PER_CELL).toFixed(4) + 'px');
    screenEl.style.setProperty('--spacing', '0px');
    // The font's cell as laid out differs by a rounding, or more for a font still to come:
    // the spacing makes it up, so that each glyph stands in its cell.
    var laidOut = probe.getBoundingClientRect().width / WIDTH;
    screenEl.style.setProperty('--spacing', (cellPx - laidOut).toFixed(5) + 'px');
    screenEl.style.setProperty('--width', cellPx * WIDTH + 'px');
  }

  window.addEventListener('resize', fit);
  // A font changes the width of 80 cells: one loaded by now is measured below, one still to
  // come when its loading ends.
  if (document.fonts) document.fonts.addEventListener('loadingdone', fit);
  // A line below the screen that shows or goes changes the room. A class or `hidden` that
  // shows one (the keyboard's, keys.js; the offline line) refits before its task ends, so
  // that no layout read after it sees the screen of before; a size observer, told only at
  // the next frame, catches the rest.
  var others = [].filter.call(document.getElementById('game').children, function (line) {
    return line !== screenEl;
  });
  if (typeof MutationObserver === 'function') {
    // Each key sets the keyboard's class again: only a change refits.
    var shown = new MutationObserver(function (records) {
      if (records.some(function (r) { return r.oldValue !== r.target.getAttribute(r.attributeName); })) fit();
    });
    var what = {attributes: true, attributeOldValue: true};
    shown.observe(document.documentElement, Object.assign({attributeFilter: ['class']}, what));
    others.forEach(function (line) {
      shown.observe(line, Object.assign({attributeFilter: ['class', 'hidden']}, what));
    });
  }
  if (typeof ResizeObserver === 'function') {
    var lines = new ResizeObserver(function () { fit(); });
    others.forEach(function (line) { lines.observe(line); });
  }
  fit();
})();
