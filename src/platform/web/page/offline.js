// Keeps the page's files on the device once it has been opened (sw.js), so that it plays
// without a network. A page opened from file:// has no service worker, and needs none.
'use strict';
if ('serviceWorker' in navigator && location.protocol !== 'file:') {
  window.addEventListener('load', function () {
    navigator.serviceWorker.register('sw.js').catch(function () {});
  });
}
