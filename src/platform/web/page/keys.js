// Keys as the program's events, numbered as platform::Key (protocol.js), and the break key.
// The browser keeps its own shortcuts: Ctrl's and the system key's, but for Ctrl+Break.
'use strict';

(function () {
  var T = VanteloProtocol.EventType;

  // A key the program does not have stops the page here, not silently in play.
  function key(name) {
    if (!Object.prototype.hasOwnProperty.call(VanteloProtocol.Key, name))
      throw new Error('keys.js: platform::Key has no ' + name);
    return VanteloProtocol.Key[name];
  }

  var CHAR = key('Char'), TAB = key('Tab'), BACKTAB = key('BackTab'), F4 = key('F4'), ENTER = key('Enter');
  var NAMED = {
    Enter: key('Enter'), Escape: key('Escape'), Tab: TAB, Backspace: key('Backspace'), ArrowUp: key('Up'),
    ArrowDown: key('Down'), ArrowLeft: key('Left'), ArrowRight: key('Right'), Home: key('Home'),
    End: key('End'), PageUp: key('PageUp'), PageDown: key('PageDown'), Insert: key('Insert'),
    Delete: key('Delete'), F1: key('F1'),
  };
  var layout = null;   // the keyboard layout's letters, where the browser tells them

  function letterOf(e, code) {
    if (/^[a-zA-Z]$/.test(e.key)) return e.key.toLowerCase();
    // Alt changes what some systems type (macOS): the layout's own letter for that key.
    var own = layout && layout.get(e.code);
    if (own && /^[a-zA-Z]$/.test(own)) return own.toLowerCase();
    return code.toLowerCase();
  }

  // Ctrl+Break (the browsers' "Cancel" or "Pause" on the Pause key), and Ctrl+C as on a
  // terminal, unless text is selected: then Ctrl+C copies it.
  function isBreak(e) {
    if (!e.ctrlKey || e.altKey || e.metaKey) return false;
    if (e.code === 'Pause' || e.key === 'Pause' || e.key === 'Cancel') return true;
    var c = e.key === 'c' || e.key === 'C' || (!/^[a-zA-Z]$/.test(e.key) && e.code === 'KeyC');
    return c && !e.shiftKey && String(window.getSelection()) === '';
  }

  // {key, codePoint} of a key press, or null where the browser keeps the key.
  function keyOf(e) {
    if (e.isComposing || e.ctrlKey || e.metaKey) return null;  // Ctrl+C among them
    var m;
    if (e.altKey) {
      if (e.code === 'Space') return {key: CHAR, codePoint: 32};
      if (e.code === 'F4') return {key: F4};
      if ((m = /^Key([A-Z])$/.exec(e.code))) return {key: CHAR, codePoint: letterOf(e, m[1]).charCodeAt(0)};
      if ((m = /^(?:Digit|Numpad)([0-9])$/.exec(e.code))) return {key: CHAR, codePoint: m[1].charCodeAt(0)};
    }
    // WebKitGTK leaves Shift+Tab "Unidentified": the physical key names it (the codes of
    // these keys are their names).
    var name = e.key === 'Unidentified' ? e.code : e.key;
    if (Object.prototype.hasOwnProperty.call(NAMED, name)) {
      var k = NAMED[name];
      return {key: k === TAB && e.shiftKey ? BACKTAB : k};
    }
    if (!e.altKey && e.key && [...e.key].length === 1) return {key: CHAR, codePoint: e.key.codePointAt(0)};
    return null;
  }

  // Space and Enter on a control of the page's own, outside the game's (the contrast switch,
  // reached by a reader's browse mode), press that control, not the game's focus.
  function forPageControl(e, k) {
    var t = e.target;
    var own = t && t.closest && !t.closest('#a11y') && /^(INPUT|BUTTON|SELECT|TEXTAREA)$/.test(t.tagName);
    return !!own && !e.altKey && (k.key === ENTER || (k.key === CHAR && k.codePoint === 32));
  }

  // A key pressed says there is a keyboard: the line about its keys shows (vantelo.css).
  function keyboard() {
    document.documentElement.classList.add('keyboard');
  }

  window.addEventListener('keydown', function (e) {
    keyboard();
    if (!VanteloPage.running()) return;
    VanteloSound.unlock();
    if (isBreak(e)) {
      e.preventDefault();
      VanteloPage.breakKey();
      return;
    }
    var k = keyOf(e);
    if (!k || forPageControl(e, k)) return;
    e.preventDefault();
    VanteloPage.input({type: T.Key, key: k.key, codePoint: k.codePoint, alt: e.altKey, shift: e.shiftKey});
  });
  if (navigator.keyboard && navigator.keyboard.getLayoutMap)
    navigator.keyboard.getLayoutMap().then(function (map) { layout = map; }, function () {});
})();
