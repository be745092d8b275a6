// The program's side of the page, which library_vantelo.js calls: its waits, which give the
// thread back to the browser until their time or until input comes, the input queued for
// it, the local time, and its end.
'use strict';

var VanteloPage = (function () {
  var QUEUE_LIMIT = 256;
  var queue = [];
  var pending = null;  // the program's wait: {wake, timer, input: ends on input}
  var running = true;

  function wakeNow() {
    if (!pending) return;
    var wake = pending.wake;
    clearTimeout(pending.timer);
    pending = null;
    wake();
  }

  function over(text, failure) {
    VanteloRows.flush();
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
      if (queue.length < QUEUE_LIMIT) queue.push(event);
      if (pending && pending.input) wakeNow();
    },
    nowMs: function () {
      var d = new Date();
      return d.getTime() - d.getTimezoneOffset() * 60000;
    },
    sleep: function (ms, wake) {
      VanteloRows.flushBefore(ms);
      pending = {wake: wake, timer: setTimeout(wakeNow, Math.max(0, Math.ceil(ms))), input: false};
    },
    waitInput: function (ms, wake) {
      VanteloRows.flush();  // the player looks at what is there
      pending = {wake: wake, timer: ms < 0 ? 0 : setTimeout(wakeNow, Math.max(0, Math.ceil(ms))), input: true};
    },
    poll: function () {
      return queue.shift() || null;
    },
    row: VanteloRows.later,
    tone: VanteloSound.tone,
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
