// The program's loading. The first of the page's scripts to run, before its stylesheet, so
// that it sees every file of the page come or fail: a file that fails is named in the page,
// and so is one that has not come when nothing has moved for a while; the page fetches
// the program's wasm itself, to say so when it cannot. A line says the page loads until the screen shows.
// Whatever stops the program unseen, its loading included, is said in the page.
'use strict';

var VanteloLoader = (function () {
  // No file of the page has come, nor a byte of the program, for this long: the file
  // awaited is named. A slow network that still moves is waited for.
  var LIMIT_MS = 10000;
  // The service worker's answer whether the page's kept copy went bad, waited for this long.
  var CHECK_MS = 3000;
  var self_ = document.currentScript;
  var settled = new Set();  // scripts and stylesheets that came or failed
  var said = false, started = false, shown = false;
  var wasm = null;          // the program's fetch: {controller, done}
  var watchdog = 0;
  var WASM = VanteloProgram.wasm;

  function fileOf(url) {
    try {
      return decodeURIComponent(new URL(url, location.href).pathname.split('/').pop()) || url;
    } catch (err) {
      return String(url);
    }
  }

  function statusOf(url) {
    var entries = performance.getEntriesByName ? performance.getEntriesByName(new URL(url, location.href).href) : [];
    var status = entries.length ? entries[entries.length - 1].responseStatus : 0;
    return status ? ' (' + status + ')' : '';
  }

  function loadingLine(shown) {
    var line = document.getElementById('loading');
    if (line) line.hidden = !shown;
  }

  function whenParsed(then) {
    if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', then);
    else then();
  }

  // A copy kept on the device that went bad fails every load the same way: before the window
  // is up, the worker reads it back first, and a copy it found bad loads again, mended or
  // with the worker's word that it will be.
  function unlessDamaged(then) {
    var sw = navigator.serviceWorker;
    if (shown || !sw || !sw.controller || typeof MessageChannel !== 'function') return then();
    var channel = new MessageChannel(), done = false;
    var finish = function (bad) {
      if (done) return;
      done = true;
      clearTimeout(limit);
      if (bad) location.reload();
      else then();
    };
    var limit = setTimeout(finish, CHECK_MS, false);
    channel.port1.onmessage = function (e) { finish(!!(e.data && e.data.damaged)); };
    sw.controller.postMessage({vantelo: 'check'}, [channel.port2]);
  }

  // The page's words for what went wrong (#texts), read once the page is: its body may not
  // be there yet.
  function told(name, fields) {
    return function () {
      var texts = document.getElementById('texts');
      var text = texts && texts.dataset[name];
      if (typeof text !== 'string') return Object.keys(fields).map(function (k) { return fields[k]; }).join(' ');
      return text.replace(/\{(\w+)\}/g, function (all, key) { return key in fields ? fields[key] : all; });
    };
  }

  // The failure in the page's box; the page's own scripts may be what failed. text is a
  // string, or what told() gives.
  function say(text) {
    if (said) return;
    said = true;
    clearTimeout(watchdog);
    if (wasm && !wasm.done && wasm.controller) wasm.controller.abort();
    unlessDamaged(function () { whenParsed(function () {
      if (typeof text === 'function') text = text();
      loadingLine(false);
      if (window.VanteloPage) {
        if (VanteloPage.running()) VanteloPage.failed(text);
        return;
      }
      var box = document.getElementById('over');
      if (!box) return;
      var message = box.dataset.failure + text;
      if (window.VanteloOver) {
        VanteloOver.show(message, true);
        return;
      }
      document.getElementById('over-text').textContent = message;
      box.className = 'failure';
      box.hidden = false;
      document.getElementById('again').addEventListener('click', function () { location.reload(); });
    }); });
  }

  function watched(el) {
    return el !== self_ && (el.tagName === 'SCRIPT' && !!el.src || el.tagName === 'LINK' && el.rel === 'stylesheet');
  }

  // What the page still waits for: a stylesheet or script that has neither come nor failed,
  // stylesheets first (one that has not come holds the scripts, which tell only once they
  // run), each in the page's order (the program's own script once it runs no more counts),
  // then the program.
  function awaited() {
    var els = Array.prototype.slice.call(document.querySelectorAll('link[rel=stylesheet]'))
      .concat(Array.prototype.slice.call(document.querySelectorAll('script[src]')));
    for (var i = 0; i < els.length; ++i) {
      var el = els[i];
      if (!watched(el) || settled.has(el)) continue;
      if (started && el.async) continue;
      return el;
    }
    return wasm && !wasm.done ? WASM : null;
  }

  function moved() {
    clearTimeout(watchdog);
    if (!said) watchdog = setTimeout(late, LIMIT_MS);
  }

  function late() {
    if (said || (window.VanteloPage && !VanteloPage.running())) return;
    var what = awaited();
    if (!what) {
      if (!started) moved();
      return;
    }
    // A stylesheet that never comes would hold the page's picture, the message with it.
    if (typeof what !== 'string' && what.tagName === 'LINK') what.remove();
    say(told('unanswered', {file: typeof what === 'string' ? what : fileOf(what.src || what.href)}));
  }

  // load and error of a page's file do not bubble: caught on the way down.
  document.addEventListener('load', function (e) {
    if (e.target && e.target.tagName && watched(e.target)) {
      settled.add(e.target);
      moved();
    }
  }, true);
  document.addEventListener('error', function (e) {
    var el = e.target;
    if (!el || !el.tagName || !watched(el)) return;
    settled.add(el);
    var url = el.src || el.href;
    say(told('unloaded', {file: fileOf(url), status: statusOf(url)}));
  }, true);
  // Any other file that comes (the font, the icons) is the network moving too.
  if (typeof PerformanceObserver === 'function') {
    try {
      new PerformanceObserver(moved).observe({type: 'resource'});
    } catch (err) { /* no resource entries here */ }
  }

  window.addEventListener('error', function (e) {
    // A size observer whose work moved what it watches is told again at the next frame:
    // the browser's notice of it is no failure.
    if (/^ResizeObserver loop/.test(e.message || '')) return;
    say(e.message || String(e.error));
  });
  window.addEventListener('unhandledrejection', function (e) {
    say(e.reason && e.reason.message ? e.reason.message : String(e.reason));
  });

  // The first picture replaces the loading line.
  whenParsed(function () {
    var screen = document.getElementById('screen');
    if (!screen || typeof MutationObserver !== 'function') return;
    new MutationObserver(function (_, watch) {
      if (!screen.querySelector('.row span')) return;
      watch.disconnect();
      shown = true;
      loadingLine(false);
    }).observe(screen, {subtree: true, childList: true});
  });

  // The program's wasm, its bytes read as they come, so that a slow download is no silence.
  function fetchProgram() {
    var controller = typeof AbortController === 'function' ? new AbortController() : null;
    wasm = {controller: controller, done: false};
    moved();
    return fetch(WASM, {credentials: 'same-origin', signal: controller ? controller.signal : undefined})
      .then(function (response) {
        if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
        moved();
        if (!response.body || !response.body.getReader) return response.arrayBuffer();
        var reader = response.body.getReader(), parts = [], size = 0;
        var next = function () {
          return reader.read().then(function (r) {
            if (r.done) {
              var bytes = new Uint8Array(size);
              for (var i = 0, at = 0; i < parts.length; at += parts[i].length, ++i) bytes.set(parts[i], at);
              return bytes;
            }
            moved();
            parts.push(r.value);
            size += r.value.length;
            return next();
          });
        };
        return next();
      })
      .finally(function () {
        wasm.done = true;
      });
  }

  moved();

  return {
    // The program starts once the page's scripts have all run (it calls into them), and
    // not at all once its loading failed.
    instantiateWasm: function (imports, receive) {
      if (said) return {};
      fetchProgram()
        .then(function (bytes) {
          return WebAssembly.instantiate(bytes, imports);
        })
        .then(function (result) {
          whenParsed(function () {
            if (said) return;
            started = true;
            receive(result.instance);
          });
        }, function (err) {
          if (!said) say(told('unread', {file: WASM, message: err && err.message ? err.message : String(err)}));
        });
      return {};
    },
    failed: say,
  };
})();

var Module = {
  onAbort: function (what) {
    VanteloLoader.failed(String(what));
  },
  instantiateWasm: VanteloLoader.instantiateWasm,
};
