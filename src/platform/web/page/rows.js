// The program's text screen as its rows of text, one element per run of one attribute,
// painted when the program gives the thread back for long enough to be seen.
'use strict';

var VanteloRows = (function () {
  var WIDTH = VanteloProtocol.screen.width, HEIGHT = VanteloProtocol.screen.height;
  // Two pictures a few milliseconds apart (a die, its tone, the other die) are one frame to
  // the eye, and are painted once.
  var GLANCE_MS = VanteloProtocol.glanceMs;

  var screenEl = document.getElementById('screen');
  var rows = [];
  var waiting = [], waitingSince = -1;  // the rows to show, each with its next text and colours
  var first = [], others = [];  // what else is shown with the rows, before them or after (a11y.js)

  for (var y = 0; y < HEIGHT; ++y) {
    var row = document.createElement('div');
    row.className = 'row';
    row.runs = [];
    row.nextAttrs = new Uint8Array(WIDTH);
    row.waits = false;
    screenEl.appendChild(row);
    rows.push(row);
  }

  function paint(span, attr) {
    span.className = 'f' + (attr & 15) + ' b' + (attr >> 4);
  }

  // The row's spans stay: the runs alike at the row's start and at its end keep theirs, and
  // those between take the spans that were between, in order, getting only what differs
  // (colours, width, text). A die's face that changes recolours a few runs in the middle of
  // its rows, and the rest of each row is not touched.
  function show(y, text, attrs) {
    var row = rows[y], old = row.runs, runs = [];
    for (var x = 0, start = 0; x <= WIDTH; ++x) {
      if (x === WIDTH || attrs[x] !== attrs[start]) {
        runs.push({start: start, end: x, attr: attrs[start]});
        start = x;
      }
    }
    var tail = 0;
    while (tail < runs.length && tail < old.length && alike(old[old.length - 1 - tail], runs[runs.length - 1 - tail]))
      ++tail;
    // Runs before `head` take the old spans before `middle`, in order; the rest are the tail's.
    var head = runs.length - tail, middle = old.length - tail, before = tail ? old[middle].span : null;
    for (var i = 0; i < runs.length; ++i) {
      var r = runs[i], was = i >= head ? old[middle + i - head] : i < middle ? old[i] : null;
      var t = text.slice(r.start, r.end), cells = r.end - r.start;
      if (!was) {
        r.span = document.createElement('span');
        paint(r.span, r.attr);
        r.span.style.setProperty('--cells', cells);
        r.span.appendChild(document.createTextNode(t));
        row.insertBefore(r.span, before);
        continue;
      }
      r.span = was.span;
      if (was.attr !== r.attr) paint(r.span, r.attr);
      if (was.end - was.start !== cells) r.span.style.setProperty('--cells', cells);
      if (r.span.firstChild.data !== t) r.span.firstChild.data = t;
    }
    for (i = head; i < middle; ++i) row.removeChild(old[i].span);
    row.runs = runs;
  }

  function alike(a, b) {
    return a.start === b.start && a.end === b.end && a.attr === b.attr;
  }

  // Copied into the row's own buffer: a picture a wake-up must not leave garbage behind.
  function later(y, text, attrs) {
    hold();
    var row = rows[y];
    row.nextText = text;
    row.nextAttrs.set(attrs);
    if (!row.waits) waiting.push(y);
    row.waits = true;
  }

  // Something else of the picture waits to be shown with the rows.
  function hold() {
    if (waitingSince < 0) waitingSince = performance.now();
  }

  function flush() {
    waitingSince = -1;
    for (var j = 0; j < first.length; ++j) first[j]();
    for (var k = 0; k < waiting.length; ++k) {
      var row = rows[waiting[k]];
      row.waits = false;
      show(waiting[k], row.nextText, row.nextAttrs);
    }
    waiting.length = 0;
    for (var i = 0; i < others.length; ++i) others[i]();
  }

  // Before the program sleeps `ms`: its picture, unless it is back within a glance.
  function flushBefore(ms) {
    if (waitingSince >= 0 && (ms < 0 || ms >= GLANCE_MS || performance.now() - waitingSince >= GLANCE_MS)) flush();
  }

  return {
    width: WIDTH, height: HEIGHT, screen: screenEl, later: later, hold: hold, flush: flush, flushBefore: flushBefore,
    alsoShow: function (f, before) { (before ? first : others).push(f); },
  };
})();
