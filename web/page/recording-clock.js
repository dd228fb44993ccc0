// @ts-check
// The recording's clock on its screen, read four times a second while a
// recording runs: the time since the end of loading, the countdown, the
// count wanted (the interval asked for, or none), the minutes overdue or
// skipped, and the cue said once, politely, when the interval or the count
// asked for changes. The module reads the clock against the recording's text.
'use strict';
/**
 * @param {{ $: (id: string) => any, lab: VelkoraLabCalls, localNow: () => number, text: () => ?string, cue: () => void,
 *           due: () => void, microphoneFrom: () => number }} how
 *   `text` is the running recording's, `cue` sounds an interval's end, `due` hears that a count is asked for,
 *   `microphoneFrom` the first interval the microphone counts (-1 while it does not)
 */
function velkoraRecordingClock({ $, lab, localNow, text, cue, due, microphoneFrom }) {
  let ticker = 0;
  let running = -1; // the interval running at the last tick
  let said = '';
  let asked = -1;
  let early = ''; // what an entry typed while nothing is due is told
  let ticks = 0; // for the tests: the clock has been asked again

  function tick() {
    const recording = text();
    if (!recording)
      return;
    const clock = JSON.parse(lab.velkora_recording_clock(recording, localNow(), microphoneFrom()));
    if (!clock.ok)
      return;
    $('rec-clock').value = clock.clock;
    $('rec-countdown').value = clock.countdown;
    $('rec-wanted').textContent = clock.wanted;
    $('rec-wanted').classList.toggle('due', clock.asked >= 0);
    if ($('rec-skipped').textContent !== clock.skipped)
      $('rec-skipped').textContent = clock.skipped;
    if ($('rec-overdue').textContent !== clock.overdue)
      $('rec-overdue').textContent = clock.overdue;
    $('rec-missed').disabled = clock.asked < 0;
    if (running >= 0 && clock.running > running)
      cue();
    running = clock.running;
    if (clock.cue !== said) {
      said = clock.cue;
      $('rec-cue').textContent = said;
    }
    asked = clock.asked;
    early = clock.early;
    if (asked >= 0)
      due();
    document.body.dataset.asked = String(asked);
    document.body.dataset.running = String(running);
    document.body.dataset.ticks = String(++ticks);
  }

  /**
   * Runs the clock while a recording runs, from its first tick; stops it otherwise.
   * @param {boolean} on
   */
  function run(on) {
    clearInterval(ticker);
    running = -1;
    said = '';
    if (on) {
      tick();
      ticker = setInterval(tick, 250);
    }
  }

  // The interval whose count is asked for (-1 while none is), and what an entry is told meanwhile.
  return { run, tick, asked: () => asked, early: () => early };
}
