// The page around the program: the 80 x 25 screen as rows of text, keys and mouse
// turned into the program's events, the speaker through WebAudio, the local time, and
// what the page says when the program ends. library_vantelo.js calls in here.
'use strict';

var VanteloPage = (function () {
  var WIDTH = 80, HEIGHT = 25;
  // DejaVu Sans Mono: a cell is 1233 units wide and ascent + descent 2384 units tall,
  // so that a row of exactly that height joins the box-drawing lines.
  var CELL_RATIO = 2384 / 1233, EM_PER_ROW = 2048 / 2384;
  var QUEUE_LIMIT = 256;

  // platform::Key, in its order.
  var K = {
    Char: 1, Enter: 2, Escape: 3, Tab: 4, BackTab: 5, Backspace: 6, Up: 7, Down: 8, Left: 9, Right: 10,
    Home: 11, End: 12, PageUp: 13, PageDown: 14, Insert: 15, Delete: 16, F4: 20,
  };
  var NAMED = {
    Enter: K.Enter, Escape: K.Escape, Tab: K.Tab, Backspace: K.Backspace, ArrowUp: K.Up, ArrowDown: K.Down,
    ArrowLeft: K.Left, ArrowRight: K.Right, Home: K.Home, End: K.End, PageUp: K.PageUp, PageDown: K.PageDown,
    Insert: K.Insert, Delete: K.Delete,
  };
  var KEY = 1, PRESS = 2, RELEASE = 3;  // event types, as web_backend.cpp reads them

  var screenEl = document.getElementById('screen');
  var overEl = document.getElementById('over');
  var rows = [];
  var queue = [];
  var pending = null;  // the program's wait: {wake, timer, input: ends on input}
  var running = true;
  var audio = null, speaker = null, anchor = null;
  var layout = null;   // the keyboard layout's letters, where the browser tells them
  var lastPointer = 'mouse';

  for (var y = 0; y < HEIGHT; ++y) {
    var row = document.createElement('div');
    row.className = 'row';
    row.runs = [];
    screenEl.appendChild(row);
    rows.push(row);
  }
  // 80 cells of the font as the browser lays them out, for the rows' fixed width.
  var probe = document.createElement('span');
  probe.className = 'probe';
  probe.setAttribute('aria-hidden', 'true');
  probe.textContent = '\u2500'.repeat(WIDTH);
  screenEl.appendChild(probe);

  // ---- display

  // Runs of one attribute are one element each; a run whose attribute and place stay
  // only gets its text rewritten, and only when it changed.
  function showRow(y, text, attrs) {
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
      span.appendChild(document.createTextNode(text.slice(runs[i].start, runs[i].end)));
      runs[i].span = span;
      spans.appendChild(span);
    }
    row.textContent = '';
    row.appendChild(spans);
    row.runs = runs;
  }

  // The program's pictures wait here until it gives the thread back for long enough to be
  // seen: two pictures a few milliseconds apart (a die, its tone, the other die) are one
  // frame to the eye, and are painted once.
  var waiting = {}, waitingSince = -1;
  var GLANCE_MS = 12;

  function rowLater(y, text, attrs) {
    if (waitingSince < 0) waitingSince = performance.now();
    waiting[y] = [text, attrs.slice()];
  }

  function flush() {
    var rowsNow = waiting;
    waiting = {};
    waitingSince = -1;
    for (var y in rowsNow) showRow(+y, rowsNow[y][0], rowsNow[y][1]);
  }

  // Before the program sleeps `ms`: show its picture unless it is back within a glance.
  function flushBefore(ms) {
    if (waitingSince >= 0 && (ms < 0 || ms >= GLANCE_MS || performance.now() - waitingSince >= GLANCE_MS)) flush();
  }

  // The largest row height of whole device pixels that fits the window with the lines
  // below the screen, in the layout viewport: on a phone a screen wider than the page zooms
  // it out, and innerWidth would grow with the screen it is meant to bound.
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

  // ---- input

  function push(event) {
    if (queue.length < QUEUE_LIMIT) queue.push(event);
    if (pending && pending.input) wakeNow();
  }

  function wakeNow() {
    if (!pending) return;
    var wake = pending.wake;
    clearTimeout(pending.timer);
    pending = null;
    wake();
  }

  function letterOf(e, code) {
    if (/^[a-zA-Z]$/.test(e.key)) return e.key.toLowerCase();
    // Alt changes what some systems type (macOS): the layout's own letter for that key.
    var own = layout && layout.get(e.code);
    if (own && /^[a-zA-Z]$/.test(own)) return own.toLowerCase();
    return code.toLowerCase();
  }

  // [key, character] of a key press, or null where the browser keeps the key.
  function keyOf(e) {
    if (e.isComposing || e.ctrlKey || e.metaKey) return null;  // the browser's shortcuts, Ctrl+C among them
    var m;
    if (e.altKey) {
      if (e.code === 'Space') return [K.Char, 32];
      if (e.code === 'F4') return [K.F4, 0];
      if ((m = /^Key([A-Z])$/.exec(e.code))) return [K.Char, letterOf(e, m[1]).charCodeAt(0)];
      if ((m = /^(?:Digit|Numpad)([0-9])$/.exec(e.code))) return [K.Char, m[1].charCodeAt(0)];
    }
    if (Object.prototype.hasOwnProperty.call(NAMED, e.key)) {
      var k = NAMED[e.key];
      return [k === K.Tab && e.shiftKey ? K.BackTab : k, 0];
    }
    if (!e.altKey && e.key && [...e.key].length === 1) return [K.Char, e.key.codePointAt(0)];
    return null;
  }

  function onKey(e) {
    if (!running) return;
    unlockAudio();
    var k = keyOf(e);
    if (!k) return;
    e.preventDefault();
    push([KEY, k[0], k[1], e.altKey ? 1 : 0, 0, e.shiftKey ? 1 : 0, 0, 0]);
  }

  // The screen cell under a pointer, or null outside the screen.
  function cellOf(e) {
    var r = screenEl.getBoundingClientRect();
    if (r.width <= 0 || r.height <= 0) return null;
    var x = Math.floor((e.clientX - r.left) / (r.width / WIDTH));
    var y = Math.floor((e.clientY - r.top) / (r.height / HEIGHT));
    return x >= 0 && y >= 0 && x < WIDTH && y < HEIGHT ? [x, y] : null;
  }

  // A finger is a mouse's left button: pressed where it lands, released where it lifts, so
  // that sliding off a control cancels. Only the first finger counts.
  function onPointer(e) {
    if (!running || !e.isPrimary) return;
    lastPointer = e.pointerType;
    if (e.type === 'pointerdown' || e.pointerType !== 'mouse') unlockAudio();
    var c = cellOf(e), button = e.type === 'pointercancel' ? 0 : e.button;
    if (button < 0 || button > 2) return;
    if (e.type === 'pointerdown') {
      if (c) push([PRESS, button, 0, 0, 0, 0, c[0], c[1]]);
      return;
    }
    // Lifted off the screen, or taken by the browser: let go on the screen's corner,
    // outside the window, so that no control stays held.
    if (!c || e.type === 'pointercancel') c = [0, 0];
    push([RELEASE, button, 0, 0, 0, 0, c[0], c[1]]);
  }

  // The screen's touches are the game's alone: no double-tap zoom, long-press selection or
  // callout, and no mouse events made up after them. A mouse still selects and copies.
  function onTouch(e) {
    if (running && e.cancelable) e.preventDefault();
    if (e.type === 'touchend') unlockAudio();
  }

  // ---- sound

  // Browsers let a page sound only from a click, a key or the end of a tap on; a context
  // made too early (a finger's landing) waits suspended for the next one. Sound plays as the
  // device's other sounds of its kind: a phone in silent mode stays silent.
  function unlockAudio() {
    if (audio) {
      if (audio.state === 'suspended') audio.resume().catch(function () {});
      return;
    }
    if (typeof AudioContext !== 'function') return;
    try {
      if (navigator.audioSession) navigator.audioSession.type = 'ambient';
      audio = new AudioContext();
      speaker = audio.createGain();
      speaker.gain.value = 0.12;
      speaker.connect(audio.destination);
      audio.resume().catch(function () {});
    } catch (err) {
      audio = null;
    }
  }

  // The program calls at the tone's start. The audio clock follows the page's from one
  // anchor, so that tones keep the program's rhythm whatever the jitter of its timers;
  // a new anchor only when the two clocks drifted apart.
  function tone(hz, ms) {
    if (!audio) return;
    var now = performance.now();
    var at = anchor ? anchor.audio + (now - anchor.page) / 1000 : -1;
    if (at < audio.currentTime || at > audio.currentTime + 0.5) {
      anchor = {page: now, audio: audio.currentTime + 0.03};
      at = anchor.audio;
    }
    var osc = audio.createOscillator();
    osc.type = 'square';
    osc.frequency.value = hz;
    osc.connect(speaker);
    osc.start(at);
    osc.stop(at + ms / 1000);
  }

  // ---- the end

  function over(text, failure) {
    flush();
    running = false;
    if (pending) clearTimeout(pending.timer);
    pending = null;
    document.getElementById('over-text').textContent = text;
    overEl.classList.toggle('failure', !!failure);
    overEl.hidden = false;
    document.getElementById('again').focus();
  }

  document.getElementById('again').addEventListener('click', function () {
    location.reload();
  });

  window.addEventListener('keydown', onKey);
  window.addEventListener('pointerdown', onPointer);
  window.addEventListener('pointerup', onPointer);
  window.addEventListener('pointercancel', onPointer);
  screenEl.addEventListener('touchstart', onTouch, {passive: false});
  screenEl.addEventListener('touchend', onTouch, {passive: false});
  // A long press's menu, not a mouse's: that one offers to copy.
  screenEl.addEventListener('contextmenu', function (e) {
    if (running && lastPointer !== 'mouse') e.preventDefault();
  });
  window.addEventListener('resize', fit);
  // Timers of a hidden tab run late: a wait due meanwhile ends as soon as it shows again.
  document.addEventListener('visibilitychange', function () {
    if (!document.hidden) wakeNow();
  });
  // Whatever stops the program unseen (its loading included) is said in the page.
  window.addEventListener('error', function (e) {
    if (running) VanteloPage.failed(e.message || String(e.error));
  });
  window.addEventListener('unhandledrejection', function (e) {
    if (running) VanteloPage.failed(e.reason && e.reason.message ? e.reason.message : String(e.reason));
  });
  if (navigator.keyboard && navigator.keyboard.getLayoutMap)
    navigator.keyboard.getLayoutMap().then(function (map) { layout = map; }, function () {});
  // A font changes the width of 80 cells: one loaded by now is measured by fit() below, one
  // still to come when its loading ends.
  if (document.fonts) document.fonts.addEventListener('loadingdone', fit);
  fit();

  return {
    nowMs: function () {
      var d = new Date();
      return d.getTime() - d.getTimezoneOffset() * 60000;
    },
    sleep: function (ms, wake) {
      flushBefore(ms);
      pending = {wake: wake, timer: setTimeout(wakeNow, Math.max(0, Math.ceil(ms))), input: false};
    },
    waitInput: function (ms, wake) {
      flush();  // the player looks at what is there
      pending = {wake: wake, timer: ms < 0 ? 0 : setTimeout(wakeNow, Math.max(0, Math.ceil(ms))), input: true};
    },
    poll: function (heap, at) {
      var e = queue.shift();
      if (!e) return 0;
      for (var i = 0; i < 8; ++i) heap[at + i] = e[i];
      return 1;
    },
    row: rowLater,
    tone: tone,
    ended: function () {
      over('La partie est terminée.', false);
    },
    failed: function (message) {
      // Browsers that keep a file:// page from reading its neighbours stop it before it starts.
      var hint = location.protocol === 'file:' ? ' (ouvrez la page par un serveur web : scripts/web)' : '';
      over('VANTELO s’est arrêté sur une erreur : ' + message + hint, true);
    },
  };
})();

var Module = {
  onAbort: function (what) {
    VanteloPage.failed(String(what));
  },
  // The page loads the program itself, to say so when it cannot: a promise that fails in a
  // file:// page reaches no handler of the page's.
  instantiateWasm: function (imports, receive) {
    fetch('vantelo.wasm', {credentials: 'same-origin'})
      .then(function (response) {
        if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
        return response.arrayBuffer();
      })
      .then(function (bytes) {
        return WebAssembly.instantiate(bytes, imports);
      })
      .then(function (result) {
        receive(result.instance);
      }, function (err) {
        VanteloPage.failed('vantelo.wasm : ' + (err && err.message ? err.message : err));
      });
    return {};
  },
};
