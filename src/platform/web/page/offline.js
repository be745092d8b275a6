// Keeps the page's files on the device once it has been opened (sw.js), so that it plays
// without a network, and says in one line when it will not. A page opened from file:// has
// no service worker, and needs none.
'use strict';
(function () {
  if (location.protocol === 'file:') return;
  var line = document.getElementById('offline');

  function say(kept) {
    if (!line || line.hidden === kept) return;
    line.hidden = kept;
    // The screen is fitted to the lines below it.
    window.dispatchEvent(new Event('resize'));
  }

  // Plain HTTP to another machine: the browser keeps nothing.
  if (!('serviceWorker' in navigator)) {
    say(false);
    return;
  }

  // The worker answers whether the page's build is kept whole, fetching again what it lost.
  function ask(worker) {
    if (worker) worker.postMessage({vantelo: 'keep'});
  }

  navigator.serviceWorker.addEventListener('message', function (e) {
    if (e.data && e.data.vantelo === 'offline') say(!!e.data.kept);
  });

  window.addEventListener('load', function () {
    navigator.serviceWorker.register('sw.js').then(function (reg) {
      var next = reg.installing || reg.waiting;
      if (reg.active) ask(reg.active);
      else if (!next) say(false);
      if (next) {
        next.addEventListener('statechange', function () {
          if (next.state === 'activated') ask(next);
          else if (next.state === 'redundant' && !reg.active) say(false);  // it could not keep the files
        });
      }
    }, function () {
      say(false);
    });
  });

  // Back to the page (a cache may have been cleared meanwhile), or back online.
  function again() {
    if (!document.hidden) ask(navigator.serviceWorker.controller);
  }
  document.addEventListener('visibilitychange', again);
  window.addEventListener('online', again);
  // A new worker took the page: it tidies what the old one may have had no time to.
  navigator.serviceWorker.addEventListener('controllerchange', again);
})();
