// The program's side of the page, which library_vantelo.js calls: its waits, which give the
// thread back to the browser until their time or until input comes, the input queued for
// it, the break key, the local time, and its end.
'use strict';

var VanteloPage = (function () {
  // Keys and clicks typed ahead wait in the keyboard buffer of the program's other platforms
  // (15, as on the PC the game was written for); what comes beyond is dropped with a short
  // beep, not started again while it sounds.
  var QUEUE_LIMIT = VanteloProtocol.keyBuffer.capacity;
  var BEEP_HZ = VanteloProtocol.keyBuffer.beepHz, BEEP_MS = VanteloProtocol.keyBuffer.beepMs;
  var queue = [];
  var beepEnd = -Infinity;
  var pending = null;  // the program's wait: {wake, timer, input: ends on input}
  var running = true;
  var breaking = false;  // the program is to end, from whichever wait it is in
  // The local time's offset, looked up once a minute: the zone's changes of time come on a
  // whole minute.
  var offsetMs = 0, offsetUntil = -Infinity;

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
      if (queue.length < QUEUE_LIMIT) {
        queue.push(event);
      } else {
        var now = performance.now();
        if (now >= beepEnd) {
          VanteloSound.tone(BEEP_HZ, BEEP_MS);
          beepEnd = now + BEEP_MS;
        }
      }
      if (pending && pending.input) wakeNow();
    },
    // Ctrl+Break: the program ends now, even inside a roll or the computer's turn; what
    // was typed ahead goes with it.
    breakKey: function () {
      if (!running || breaking) return;
      breaking = true;
      queue.length = 0;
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
      VanteloRows.flushBefore(ms);
      wait(ms, wake, false);
    },
    waitInput: function (ms, wake) {
      VanteloRows.flush();  // the player looks at what is there
      wait(ms, wake, true);
    },
    poll: function () {
      return queue.shift() || null;
    },
    row: VanteloRows.later,
    tone: VanteloSound.tone,
    describe: VanteloA11y.describe,
    say: VanteloA11y.say,
    ended: function () {
      over('La partie est terminée.', false);
    },
    failed: function (message) {
      // Browsers that keep a file:// page from reading its neighbours stop it before it starts.
      var hint = location.protocol === 'file:' ? ' (ouvrez la page par un serveur web : scripts/web)' : '';
      over(document.getElementById('over').dataset.failure + message + hint, true);
    },
  };
})();
