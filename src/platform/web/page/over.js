// The box that says the program has ended, or how it failed, and offers to play again.
'use strict';

var VanteloOver = (function () {
  var box = document.getElementById('over');

  document.getElementById('again').addEventListener('click', function () {
    location.reload();
  });

  function show(text, failure) {
    document.getElementById('over-text').textContent = text;
    box.classList.toggle('failure', !!failure);
    box.hidden = false;
    document.getElementById('again').focus();
  }

  return {show: show};
})();
