// The screen's size: the largest row height of whole device pixels that fits the window
// with the lines below it; a row exactly that tall joins the box-drawing lines.
'use strict';

(function () {
  // DejaVu Sans Mono: a cell is 1233 units wide and ascent + descent 2384 units tall.
  var CELL_RATIO = 2384 / 1233, EM_PER_ROW = 2048 / 2384;
  var WIDTH = VanteloRows.width, HEIGHT = VanteloRows.height, screenEl = VanteloRows.screen;

  // 80 cells of the font as the browser lays them out, for the rows' fixed width.
  var probe = document.createElement('span');
  probe.className = 'probe';
  probe.setAttribute('aria-hidden', 'true');
  probe.textContent = '\u2500'.repeat(WIDTH);
  screenEl.appendChild(probe);

  // In the layout viewport: on a phone a screen wider than the page zooms it out, and
  // innerWidth would grow with the screen it is meant to bound.
  function fit() {
    var root = document.documentElement;
    var below = document.getElementById('game').offsetHeight - screenEl.offsetHeight + 12;
    var byHeight = (root.clientHeight - below) / HEIGHT;
    var byWidth = (root.clientWidth - 8) / WIDTH * CELL_RATIO;
    var dpr = window.devicePixelRatio || 1;
    var rowPx = Math.max(2, Math.floor(Math.min(byHeight, byWidth) * dpr) / dpr);
    screenEl.style.setProperty('--row', rowPx + 'px');
    screenEl.style.setProperty('--font', (rowPx * EM_PER_ROW).toFixed(3) + 'px');
    screenEl.style.setProperty('--width', probe.getBoundingClientRect().width + 'px');
  }

  window.addEventListener('resize', fit);
  // A font changes the width of 80 cells: one loaded by now is measured below, one still to
  // come when its loading ends.
  if (document.fonts) document.fonts.addEventListener('loadingdone', fit);
  fit();
})();
