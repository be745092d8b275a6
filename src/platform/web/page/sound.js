// The speaker through WebAudio: square waves at the program's frequencies, in its rhythm.
'use strict';

var VanteloSound = (function () {
  var audio = null, speaker = null, anchor = null;
  var lastEnd = 0;  // on the audio clock
  // A running context renders silence hundreds of times a second, on the device's audio too:
  // it sleeps once nothing sounded for a while, and wakes with the next key or tone. Waking
  // takes the device a moment, which a turn's clicks a few seconds apart should not wait for.
  var QUIET_MS = 5000;
  var heardUntil = 0, quietTimer = 0;  // page clock
  var asleep = false;  // put to sleep here: the context says "running" until it is done

  // Browsers let a page sound only from a click, a key or the end of a tap on; a context
  // made too early (a finger's landing) waits suspended for the next one. Sound plays as the
  // device's other sounds of its kind: a phone in silent mode stays silent.
  function unlock() {
    if (audio) {
      // Also iOS's "interrupted", after a call or another app's sound.
      awake(performance.now());
      return;
    }
    if (typeof AudioContext !== 'function') return;
    try {
      if (navigator.audioSession) navigator.audioSession.type = 'ambient';
      audio = new AudioContext();
      speaker = audio.createGain();
      speaker.gain.value = 0.12;
      speaker.connect(audio.destination);
      // A context builds its square wave's tables at its first square oscillator: here,
      // not inside the roll's first tone (22 ms on a CPU slowed 6 x).
      audio.createOscillator().type = 'square';
      awake(performance.now());
    } catch (err) {
      audio = null;
    }
  }

  // One timer for the quiet, however many tones: it looks again when it comes early.
  function awake(untilMs) {
    if (asleep || audio.state !== 'running') audio.resume().catch(function () {});
    asleep = false;
    heardUntil = Math.max(heardUntil, untilMs);
    if (!quietTimer) quietTimer = setTimeout(quiet, heardUntil + QUIET_MS - performance.now());
  }

  function quiet() {
    quietTimer = 0;
    var left = heardUntil + QUIET_MS - performance.now();
    if (left > 0) quietTimer = setTimeout(quiet, left);
    else if (audio.state === 'running') {
      asleep = true;
      audio.suspend().catch(function () {});
    }
  }

  // The program's tones are due `inMs` from now (less than 0: that long ago, the page's timer
  // came late), and each starts no earlier than the one before it ends, as on the speaker;
  // the page's own beep (no inMs) sounds at once. The audio clock follows the page's from one
  // anchor, so that tones keep the program's rhythm whatever the jitter of the timers; a new
  // anchor only when the two clocks drifted apart.
  function tone(hz, ms, inMs) {
    if (!audio) return;
    var now = performance.now() + (inMs || 0);
    awake(now + ms);
    var at = anchor ? anchor.audio + (now - anchor.page) / 1000 : -1;
    if (at < audio.currentTime || at > audio.currentTime + 0.5) {
      anchor = {page: now, audio: audio.currentTime + 0.03};
      at = anchor.audio;
    }
    if (inMs !== undefined) at = Math.max(at, lastEnd);
    lastEnd = at + ms / 1000;
    var osc = audio.createOscillator();
    osc.type = 'square';
    osc.frequency.value = hz;
    osc.connect(speaker);
    osc.start(at);
    osc.stop(lastEnd);
  }

  return {unlock: unlock, tone: tone};
})();
