// The program's imports: each hands over to the page (page.js, the global VanteloPage).
// Events cross as PageEvent (page_event.h), field by field by the names protocol.js has.
// vt_sleep and vt_wait give the thread back to the browser until their time or input, and
// say what ended them (PageWake: the break key ends the program).
mergeInto(LibraryManager.library, {
  vt_now_ms: function () {
    return VanteloPage.nowMs();
  },
  vt_monotonic_ms: function () {
    return performance.now();
  },
  vt_sleep__deps: ['$Asyncify'],
  vt_sleep: function (ms) {
    return Asyncify.handleSleep(function (wakeUp) {
      VanteloPage.sleep(ms, wakeUp);
    });
  },
  vt_wait__deps: ['$Asyncify'],
  vt_wait: function (ms) {
    return Asyncify.handleSleep(function (wakeUp) {
      VanteloPage.waitInput(ms, wakeUp);
    });
  },
  vt_poll: function (event) {
    var e = VanteloPage.poll();
    if (!e) return 0;
    var fields = VanteloProtocol.eventFields;
    for (var name in e)
      if (fields.indexOf(name) < 0) throw new Error('PageEvent has no field ' + name);
    for (var i = 0; i < fields.length; ++i) HEAP32[(event >> 2) + i] = e[fields[i]] | 0;
    return 1;
  },
  // inMs: for that long from now on the page's clock, where the program has run ahead.
  vt_targets: function (xywh, count, inMs) {
    VanteloPage.targets(Array.from(HEAP32.subarray(xywh >> 2, (xywh >> 2) + 4 * count)), inMs);
  },
  vt_row: function (y, text, attrs, inMs) {
    VanteloPage.row(y, UTF8ToString(text), HEAPU8.subarray(attrs, attrs + VanteloProtocol.screen.width), inMs);
  },
  // What the screen shows as controls, as JSON (web_backend.cpp); only the nodes that changed.
  vt_describe: function (json) {
    VanteloPage.describe(JSON.parse(UTF8ToString(json)));
  },
  vt_say: function (text, kind, inMs) {
    VanteloPage.say(UTF8ToString(text), kind, inMs);
  },
  vt_tone: function (hz, ms, inMs) {
    VanteloPage.tone(hz, ms, inMs);
  },
  vt_end: function (status) {
    VanteloPage.ended(status);
  },
  vt_fail: function (message) {
    VanteloPage.failed(UTF8ToString(message));
  },
});
