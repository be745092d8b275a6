// The program's 80 x 25 screen as 25 rows of text, one element per run of one attribute,
// painted when the program gives the thread back for long enough to be seen.
'use strict';

var VanteloRows = (function () {
  var WIDTH = 80, HEIGHT = 25;
  // Two pictures a few milliseconds apart (a die, its tone, the other die) are one frame to
  // the eye, and are painted once.
  var GLANCE_MS = 12;

  var screenEl = document.getElementById('screen');
  var rows = [];
  var waiting = {}, waitingSince = -1;

  for (var y = 0; y < HEIGHT; ++y) {
    var row = document.createElement('div');
    row.className = 'row';
    row.runs = [];
    screenEl.appendChild(row);
    rows.push(row);
  }

  // A run whose attribute and place stay only gets its text rewritten, and only when it
  // changed.
  function show(y, text, attrs) {
    var row = rows[y], runs = [];
    for (var x = 0, start = 0; x <= WIDTH; ++x) {
      if (x === WIDTH || attrs[x] !== attrs[start]) {
        runs.push({start: start, end: x, attr: attrs[start]});
        start = x;
      }
    }
    var old = row.runs, same = old.length === runs.length;
    for (var i = 0; same && i < runs.length; ++i)
      same = old[i].start === runs[i].start && old[i].end === runs[i].end && old[i].attr === runs[i].attr;
    if (same) {
      for (i = 0; i < runs.length; ++i) {
        var t = text.slice(runs[i].start, runs[i].end);
        if (old[i].span.firstChild.data !== t) old[i].span.firstChild.data = t;
      }
      return;
    }
    var spans = document.createDocumentFragment();
    for (i = 0; i < runs.length; ++i) {
      var span = document.createElement('span');
      span.className = 'f' + (runs[i].attr & 15) + ' b' + (runs[i].attr >> 4);
      span.style.setProperty('--cells', runs[i].end - runs[i].start);
      span.appendChild(document.createTextNode(text.slice(runs[i].start, runs[i].end)));
      runs[i].span = span;
      spans.appendChild(span);
    }
    row.textContent = '';
    row.appendChild(spans);
    row.runs = runs;
  }

  function later(y, text, attrs) {
    if (waitingSince < 0) waitingSince = performance.now();
    waiting[y] = [text, attrs.slice()];
  }

  function flush() {
    var rowsNow = waiting;
    waiting = {};
    waitingSince = -1;
    for (var y in rowsNow) show(+y, rowsNow[y][0], rowsNow[y][1]);
  }

  // Before the program sleeps `ms`: its picture, unless it is back within a glance.
  function flushBefore(ms) {
    if (waitingSince >= 0 && (ms < 0 || ms >= GLANCE_MS || performance.now() - waitingSince >= GLANCE_MS)) flush();
  }

  return {width: WIDTH, height: HEIGHT, screen: screenEl, later: later, flush: flush, flushBefore: flushBefore};
})();
