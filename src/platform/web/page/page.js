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
  var pending = null;  // the program's wait: {wake, timer, input: ends on input}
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

  // The program that ends or fails stops where it is, with 'unwind' (web_main.cpp): it has
  // said so already.
  function wakeNow() {
    if (!pending) return;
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
    pending = {wake: wake, timer: timer, input: input};
  }

  function over(text, failure) {
    VanteloRows.flush();
    VanteloA11y.end();
    running = false;
    if (pending) clearTimeout(pending.timer);
    pending = null;
    VanteloOver.show(text, failure);
  }

  // Timers of a hidden tab run late: a wait due meanwhile ends as soon as it shows again.
  document.addEventListener('visibilitychange', function () {
    if (!document.hidden) wakeNow();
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
    targets: function (xywh) {
      targets = xywh;
    },
    // Ctrl+Break: the program ends now, even inside a roll or the computer's turn; what
    // was typed ahead goes with it.
    breakKey: function () {
      if (!running || breaking) return;
      breaking = true;
      queue.length = 0;
      places = 0;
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
    row: VanteloRows.later,
    tone: VanteloSound.tone,
    describe: VanteloA11y.describe,
    say: VanteloA11y.say,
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
