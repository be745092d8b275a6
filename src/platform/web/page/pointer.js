// The mouse and fingers on the screen as the program's mouse: presses and releases on cells.
'use strict';

(function () {
  var T = VanteloProtocol.EventType;
  var screenEl = VanteloRows.screen, WIDTH = VanteloRows.width, HEIGHT = VanteloRows.height;
  var lastPointer = 'mouse';

  // The screen cell under a pointer, or null outside the screen.
  function cellOf(e) {
    var r = screenEl.getBoundingClientRect();
    if (r.width <= 0 || r.height <= 0) return null;
    var x = Math.floor((e.clientX - r.left) / (r.width / WIDTH));
    var y = Math.floor((e.clientY - r.top) / (r.height / HEIGHT));
    return x >= 0 && y >= 0 && x < WIDTH && y < HEIGHT ? {x: x, y: y} : null;
  }

  // A finger is a mouse's left button: pressed where it lands, released where it lifts, so
  // that sliding off a control cancels. Only the first finger counts.
  function onPointer(e) {
    if (!VanteloPage.running() || !e.isPrimary) return;
    lastPointer = e.pointerType;
    if (e.type === 'pointerdown' || e.pointerType !== 'mouse') VanteloSound.unlock();
    var c = cellOf(e), button = e.type === 'pointercancel' ? 0 : e.button;
    if (button < 0 || button > 2) return;
    if (e.type === 'pointerdown') {
      if (c) VanteloPage.input({type: T.Press, button: button, x: c.x, y: c.y});
      return;
    }
    // Lifted off the screen, or taken by the browser: let go on the screen's corner,
    // outside the window, so that no control stays held.
    if (!c || e.type === 'pointercancel') c = {x: 0, y: 0};
    VanteloPage.input({type: T.Release, button: button, x: c.x, y: c.y});
  }

  // The screen's touches are the game's alone: no double-tap zoom, long-press selection or
  // callout, and no mouse events made up after them. A mouse still selects and copies.
  function onTouch(e) {
    if (VanteloPage.running() && e.cancelable) e.preventDefault();
    if (e.type === 'touchend') VanteloSound.unlock();
  }

  window.addEventListener('pointerdown', onPointer);
  window.addEventListener('pointerup', onPointer);
  window.addEventListener('pointercancel', onPointer);
  screenEl.addEventListener('touchstart', onTouch, {passive: false});
  screenEl.addEventListener('touchend', onTouch, {passive: false});
  // A long press's menu, not a mouse's: that one offers to copy.
  screenEl.addEventListener('contextmenu', function (e) {
    if (VanteloPage.running() && lastPointer !== 'mouse') e.preventDefault();
  });
})();
