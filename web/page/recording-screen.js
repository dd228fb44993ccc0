// @ts-check
// The recording screen: one screen over the page while a recording runs. The
// fit's picture and the microphone's part move into it while it is open, and
// the page beneath is inert, so that the keyboard stays on the screen, whose
// head holds the language and the projector's view. The screen stays on
// while recording (asked again when the page is shown again), and an
// interval's end is cued by a short tone and a vibration, each where wanted.
'use strict';
/**
 * @param {{ $: (id: string) => any, texts: any, preference: (name: string, fallback: boolean) => boolean,
 *           keep: (name: string, on: boolean) => void, recording: () => boolean, fitReady: () => boolean }} how
 *   `preference` and `keep` read and store the tone's and the vibration's choice; `recording` says whether
 *   one runs, `fitReady` whether the fit follows it
 */
function velkoraRecordingScreen({ $, texts, preference, keep, recording, fitReady }) {
  /**
   * Opens or closes the screen; where it is closed while a recording runs, a button brings it back.
   * @param {boolean} open
   */
  function show(open) {
    const screen = $('recorder-screen');
    screen.hidden = !open;
    $('rec-show-screen').hidden = open || !recording();
    document.body.classList.toggle('recording-screen', open);
    const picture = $('fit-box');
    if (open) {
      $('rec-picture').append(picture);
      $('rec-mic-slot').append($('mic'));
      $('rec-show-page').before($('language-choice'), $('view-choice'));
    } else {
      $('fit-residuals').closest('label').after(picture);
      $('mic-home').append($('mic'));
      $('module-notice').after($('language-choice'));
      $('measurement-intro').after($('view-choice'));
    }
    // The module's notice and the error dialog stand above the screen, and stay in reach.
    for (const element of [...document.body.children, ...screen.parentElement.children])
      if (!element.contains(screen) && !['SCRIPT', 'DIALOG'].includes(element.tagName) && element !== $('module-notice'))
        element.inert = open;
    showPictureOrWait();
  }

  /** Until the fit follows the recording, the screen says when its picture will come. */
  function showPictureOrWait() {
    const waiting = !fitReady();
    $('rec-picture-waiting').hidden = !waiting;
    $('fit-box').hidden = waiting && !$('recorder-screen').hidden;
  }

  /** @type {?WakeLockSentinel} */
  let wakeLock = null;
  /** @param {boolean} on */
  async function keepAwake(on) {
    if (!on) {
      if (wakeLock)
        wakeLock.release().catch(() => {});
      wakeLock = null;
      return;
    }
    if (!navigator.wakeLock || document.visibilityState !== 'visible')
      return;
    try {
      wakeLock = await navigator.wakeLock.request('screen');
      document.body.dataset.wakeLock = 'held';
      wakeLock.addEventListener('release', () => { document.body.dataset.wakeLock = 'released'; });
    } catch (error) {
      document.body.dataset.wakeLock = 'refused';
    }
  }
  document.addEventListener('visibilitychange', () => {
    if (recording() && document.visibilityState === 'visible')
      keepAwake(true);
  });

  /** @type {?AudioContext} */
  let audio = null;
  /** The cue at an interval's end. */
  function cue() {
    if ($('rec-tone').checked) {
      try {
        audio = audio || new AudioContext();
        const tone = audio.createOscillator();
        const gain = audio.createGain();
        tone.frequency.value = texts.cueToneHz;
        const end = audio.currentTime + texts.cueToneMilliseconds / 1000;
        gain.gain.setValueAtTime(0.25, audio.currentTime);
        gain.gain.exponentialRampToValueAtTime(0.001, end);
        tone.connect(gain).connect(audio.destination);
        tone.start();
        tone.stop(end);
        document.body.dataset.cueTones = String(Number(document.body.dataset.cueTones || 0) + 1);
      } catch (error) {
        // No sound here: the screen still shows the cue.
      }
    }
    if ($('rec-vibrate').checked && navigator.vibrate)
      navigator.vibrate(texts.vibrateMilliseconds);
  }

  for (const name of ['tone', 'vibrate']) {
    const box = $(`rec-${name}`);
    box.checked = preference(name, true);
    box.addEventListener('change', () => keep(name, box.checked));
  }
  $('rec-show-page').addEventListener('click', () => {
    show(false);
    $('rec-show-screen').focus();
  });
  $('rec-show-screen').addEventListener('click', () => {
    show(true);
    $('rec-entry').focus();
  });

  return { show, showPictureOrWait, keepAwake, cue };
}
