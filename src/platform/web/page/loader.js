// The program's loading: the page fetches vantelo.wasm itself, and whatever stops the
// program unseen, its loading included, is said in the page.
'use strict';

window.addEventListener('error', function (e) {
  if (VanteloPage.running()) VanteloPage.failed(e.message || String(e.error));
});
window.addEventListener('unhandledrejection', function (e) {
  if (VanteloPage.running()) VanteloPage.failed(e.reason && e.reason.message ? e.reason.message : String(e.reason));
});

var Module = {
  onAbort: function (what) {
    VanteloPage.failed(String(what));
  },
  // A promise that fails in a file:// page reaches no handler of the page's.
  instantiateWasm: function (imports, receive) {
    fetch('vantelo.wasm', {credentials: 'same-origin'})
      .then(function (response) {
        if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
        return response.arrayBuffer();
      })
      .then(function (bytes) {
        return WebAssembly.instantiate(bytes, imports);
      })
      .then(function (result) {
        receive(result.instance);
      }, function (err) {
        VanteloPage.failed('vantelo.wasm : ' + (err && err.message ? err.message : err));
      });
    return {};
  },
};
