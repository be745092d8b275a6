// The switch for more contrast (`#contrast-more`, a checkbox of the page): the palette of
// `html.more` (vantelo.css) while it is on. The player's choice is kept over reloads; until
// there is one, the switch follows the system's `prefers-contrast: more`.
'use strict';

(function () {
  var KEY = 'vantelo-contrast';
  var box = document.getElementById('contrast-more');
  var asked = window.matchMedia ? window.matchMedia('(prefers-contrast: more)') : null;

  // Storage may be missing or refuse (private windows, blocked cookies): then the choice
  // lasts as long as the page.
  function stored() {
    try {
      var v = window.localStorage.getItem(KEY);
      return v === 'more' || v === 'normal' ? v : null;
    } catch (e) {
      return null;
    }
  }

  function store(v) {
    try {
      window.localStorage.setItem(KEY, v);
    } catch (e) {}
  }

  var chosen = stored();

  function apply() {
    var more = chosen ? chosen === 'more' : !!(asked && asked.matches);
    document.documentElement.classList.toggle('more', more);
    if (box) box.checked = more;
  }

  if (asked) {
    if (asked.addEventListener) asked.addEventListener('change', apply);
    else if (asked.addListener) asked.addListener(apply);
  }
  // Another tab's choice.
  window.addEventListener('storage', function (e) {
    if (e.key === KEY || e.key === null) {
      chosen = stored();
      apply();
    }
  });
  if (box) {
    box.addEventListener('change', function () {
      chosen = box.checked ? 'more' : 'normal';
      store(chosen);
      apply();
      // The keys are the game's: the focus goes back to its control.
      VanteloA11y.focusGame();
    });
  }
  apply();
})();
