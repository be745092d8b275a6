// The program's side of the page, which library_vantelo.js calls: its waits, which give the
// thread back to the browser until their time or until input comes, the input queued for
// it, the break key, the local time, and its end.
'use strict';

var VanteloPage = (function () {
  // Keys and clicks typed ahead wait as in the keyboard buffer of the program's other
  // platforms (key_buffer.h): 15 places, as on the PC the game was written for. A key takes a
  // place, and so does a press on a control, where the program says they are; its release goes
  // with it; any other press takes none, and is kept while the queue holds fewer than 15. What
  // wants a place beyond the 15 is dropped with a short beep, not started again while it sounds.
  var KB = VanteloProtocol.keyBuffer, T = VanteloProtocol.EventType;
  var BEEP_HZ = KB.beepHz, BEEP_MS = KB.beepMs;
  var queue = [];  // {event, place}
  var places = 0, pressKept = false, targets = [];
  var beepEnd = -Infinity;
  var pending = null;  // the program's wait: {wake, timer, at, input: ends on input}
  // What the program sent for times still to come, in its order (it ran ahead through a
  // roll's pauses, web_backend.cpp): {at, run}, shown by one timer of the page's own.
  var ahead = [], aheadTimer = 0;
  var GLANCE_MS = VanteloProtocol.glanceMs;
  var running = true;
  var breaking = false;  // the program is to end, from whichever wait it is in
  // The local time's offset, looked up once a minute: the zone's changes of time come on a
  // whole minute.
  var offsetMs = 0, offsetUntil = -Infinity;

  function onTarget(e) {
    for (var i = 0; i + 3 < targets.length; i += 4)
      if (e.x >= targets[i] && e.y >= targets[i + 1] && e.x < targets[i] + targets[i + 2] &&
          e.y < targets[i + 1] + targets[i + 3])
        return true;
    return false;
  }

  // `run` now, or `inMs` from now; after what waits already, either way.
  function later(inMs, run) {
    if (!(inMs > 0) && !ahead.length) return run();
    ahead.push({at: performance.now() + Math.max(0, inMs), run: run});
    if (ahead.length === 1) aheadTimer = setTimeout(due, Math.max(0, inMs));
  }

  // What is due, and a glance of what follows with it, is one picture to the eye: shown at
  // once, unless the program itself is back within a glance, to go on with the picture.
  function due() {
    clearTimeout(aheadTimer);
    aheadTimer = 0;
    var soon = performance.now() + GLANCE_MS, k = 0;
    while (k < ahead.length && ahead[k].at <= soon) ahead[k++].run();
    ahead.splice(0, k);
    if (!pending || pending.at > soon) VanteloRows.flush();
    if (ahead.length) aheadTimer = setTimeout(due, Math.max(0, ahead[0].at - performance.now()));
  }

  // All that was sent ahead, now: the program's clock has reached it (its clock and the
  // page's timers can differ by more than a glance), or the program ended.
  function drain() {
    clearTimeout(aheadTimer);
    aheadTimer = 0;
    var all = ahead;
    ahead = [];
    for (var i = 0; i < all.length; ++i) all[i].run();
  }

  // The program that ends or fails stops where it is, with 'unwind' (web_main.cpp): it has
  // said so already.
  function wakeNow() {
    if (!pending) return;
    if (ahead.length && ahead[0].at <= performance.now() + GLANCE_MS) due();
    var wake = pending.wake;
    clearTimeout(pending.timer);
    pending = null;
    try {
      wake(breaking ? VanteloProtocol.Wake.Break : VanteloProtocol.Wake.Ready);
    } catch (e) {
      if (e !== 'unwind') throw e;
    }
  }

  // A wait for input with no limit (ms < 0) ends only on input; once the break key came,
  // every wait ends at once.
  function wait(ms, wake, input) {
    var timer = 0;
    if (breaking) timer = setTimeout(wakeNow, 0);
    else if (!input || ms >= 0) timer = setTimeout(wakeNow, Math.max(0, Math.ceil(ms)));
    pending = {wake: wake, timer: timer, at: input && ms < 0 ? Infinity : performance.now() + Math.max(0, ms),
               input: input};
  }

  function over(text, failure) {
    drain();
    VanteloRows.flush();
    VanteloA11y.end();
    running = false;
    if (pending) clearTimeout(pending.timer);
    pending = null;
    VanteloOver.show(text, failure);
  }

  // Timers of a hidden tab run late: a wait due meanwhile ends as soon as it shows again.
  document.addEventListener('visibilitychange', function () {
    if (document.hidden) return;
    if (ahead.length && ahead[0].at <= performance.now()) due();
    wakeNow();
  });

  return {
    running: function () {
      return running;
    },
    // An event for the program, named by PageEvent's fields (page_event.h).
    input: function (event) {
      if (!running || breaking) return;
      var left = event.type !== T.Key && event.button === 0;
      var place = event.type === T.Key || (left && event.type === T.Press && onTarget(event));
      var keep = queue.length < KB.room &&
          (place ? places < KB.capacity : left && event.type === T.Release ? pressKept : queue.length < KB.capacity);
      // A release goes with its press, kept or dropped; a reader's focus between them is neither.
      if (left && event.type === T.Press) pressKept = keep;
      if (left && event.type === T.Release) pressKept = false;
      if (keep) {
        queue.push({event: event, place: place});
        if (place) ++places;
      } else if (place) {
        var now = performance.now();
        if (now >= beepEnd) {
          VanteloSound.tone(BEEP_HZ, BEEP_MS);
          beepEnd = now + BEEP_MS;
        }
      }
      if (pending && pending.input) wakeNow();
    },
    // The cells where a press reaches a control, x, y, width and height in turn.
    targets: function (xywh, inMs) {
      later(inMs, function () { targets = xywh; });
    },
    // Ctrl+Break: the program ends now, even inside a roll or the computer's turn; what
    // was typed ahead goes with it.
    breakKey: function () {
      if (!running || breaking) return;
      breaking = true;
      queue.length = 0;
      places = 0;
      // And what the program sent ahead: its end is the next picture.
      clearTimeout(aheadTimer);
      ahead.length = 0;
      wakeNow();
    },
    nowMs: function () {
      var now = Date.now();
      if (now >= offsetUntil) {
        offsetMs = new Date(now).getTimezoneOffset() * 60000;
        offsetUntil = now - now % 60000 + 60000;
      }
      return now - offsetMs;
    },
    sleep: function (ms, wake) {
      VanteloA11y.rest(false);
      VanteloRows.flushBefore(ms);
      wait(ms, wake, false);
    },
    waitInput: function (ms, wake) {
      drain();
      VanteloA11y.rest(true);
      VanteloRows.flush();  // the player looks at what is there
      wait(ms, wake, true);
    },
    poll: function () {
      var kept = queue.shift();
      if (!kept) return null;
      if (kept.place) --places;
      return kept.event;
    },
    row: function (y, text, attrs, inMs) {
      if (!(inMs > 0) && !ahead.length) return VanteloRows.later(y, text, attrs);
      var kept = attrs.slice();  // the program's memory is reused meanwhile
      later(inMs, function () { VanteloRows.later(y, text, kept); });
    },
    // A tone the program ran ahead to plays at its time on the audio clock, however late
    // the page's timer: it is given how far ahead of the timer it was due.
    tone: function (hz, ms, inMs) {
      if (!(inMs > 0) && !ahead.length) return VanteloSound.tone(hz, ms, 0);
      var at = performance.now() + Math.max(0, inMs);
      later(inMs, function () { VanteloSound.tone(hz, ms, at - performance.now()); });
    },
    describe: function (d) {
      later(0, function () { VanteloA11y.describe(d); });
    },
    say: function (text, kind, inMs) {
      later(inMs, function () { VanteloA11y.say(text, kind); });
    },
    ended: function () {
      over(document.getElementById('texts').dataset.ended, false);
    },
    failed: function (message) {
      // Browsers that keep a file:// page from reading its neighbours stop it before it starts.
      var hint = location.protocol === 'file:' ? document.getElementById('texts').dataset.fileHint : '';
      over(document.getElementById('over').dataset.failure + message + hint, true);
    },
  };
})();
