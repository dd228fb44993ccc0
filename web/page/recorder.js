// @ts-check
// Recording in class: the clock runs from the end of loading, each ended
// interval asks for its count, and after every entry the whole recording
// (its CSV text, which the module writes and checks) goes into the browser's
// storage (recording-store.js), and its rows are shown once it is stored
// there, so that a reload, a closed tab, a killed browser or a flat battery
// lose at most the entry being typed. A stored recording is read back only
// through the module.
// While a recording runs, the page shows the recording screen: the clock, the
// countdown, the count wanted, the field, the last rows and the fit's picture.
'use strict';
function velkoraRecorder({ module, $, texts, take, fit, download }) {
  const lab = velkoraLabCalls(module);
  const json = (text) => JSON.parse(text);
  const saved = velkoraRecordingStore();
  const { prefix } = saved; // then the recording's id: its copy in localStorage, and its Web Lock
  const preferencePrefix = 'velkora.preference.';
  // Seconds since 1970 of the local clock, the scale of the recording's times.
  const localNow = () => (Date.now() - new Date().getTimezoneOffset() * 60000) / 1000;
  // A key that nothing else takes: two recordings begun at the same minute keep theirs.
  const newId = () => `${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 10)}`;

  // --- Where the browser stores nothing (a private window) or nothing more
  // (a full storage), the stored recordings are still listed and open, and
  // the page says so once; a recording that runs says so on its screen.
  const storage = saved.local;
  const read = saved.readLocal;
  const store = saved.writeLocal;
  function noStorage() {
    $('rec-storage').textContent = storage ? texts.storageFull : texts.noStorage;
    document.body.dataset.storage = 'memory';
  }
  saved.ready.then(async (durable) => {
    const probe = 'velkora.probe';
    let writable = store(probe, '1');
    saved.removeLocal(probe);
    if (durable)
      writable = await velkoraTransaction('velkora.recording-marks', 'readwrite', (marks) => {
        marks.put('1', probe);
        return marks.delete(probe);
      }, 'relaxed').then(() => true, () => false); // nothing is kept: no wait for the disk
    if (!writable)
      noStorage();
  });
  const preference = (name, fallback) => {
    const value = read(preferencePrefix + name);
    return value === null || value === undefined ? fallback : value === '1';
  };

  const screen = velkoraRecordingScreen({ $, texts, preference, keep: (name, on) => store(preferencePrefix + name, on ? '1' : '0'),
                                          recording: () => !!recording, fitReady: () => !!(recording && recording.fitReady) });
  const rows = velkoraRecordingRows({ $, texts, correct: (row, typed, field, problem) => correctRow(row, typed, field, problem),
                                      remove: (row) => deleteRow(row), undo: (before, after) => undoDeletion(before, after) });
  let recording = null; // the module's view: text, rows, title, readings
  const clock = velkoraRecordingClock({ $, lab, localNow, text: () => recording && recording.text, cue: () => screen.cue(),
                                        microphoneFrom: () => microphoneFrom,
                                        due: () => {
                                          if (earlyShown) { // now it is due: the entry in the field can go in
                                            earlyShown = false;
                                            showEntryError('');
                                          }
                                        } });
  let recordingId = '';
  let earlyShown = false;
  const listeners = [];
  const changed = () => listeners.forEach((listener) => listener());
  let microphoneWasCounting = false; // when the page opened: counting stopped with it
  let microphoneFrom = -1; // the first interval the microphone counts while it does, or -1
  let fitTimer = 0;
  let pending = null; // an entry asked about: { index, value, field }

  let written = null; // what this tab last copied of its recording into localStorage
  // Anything stored ends the offer to undo a deletion: the offer would put back more than the row.
  function keep(answer) {
    // Another tab wrote this recording since: it is that tab's now, and nothing here overwrites it.
    if (written !== null && storage && read(prefix + recordingId) !== written) {
      lost();
      return;
    }
    recording = answer;
    rows.hideUndo();
    const id = recordingId;
    const { copied, stored } = saved.save(id, answer.text);
    if (copied)
      written = answer.text;
    // The rows are shown once stored (or, where nothing takes them, with the way out).
    stored.then((done) => {
      listSaved();
      if (recording !== answer)
        return; // a later entry, or the end, came meanwhile
      showRows();
      $('rec-unsaved').hidden = done;
      document.body.dataset.recordedRows = String(answer.entries);
      if (done)
        document.body.dataset.storedRows = String(answer.entries);
    });
    $('rec-title').textContent = answer.title;
    // The fit follows without holding up the typing, of the recording as it
    // is now: it may have ended by then.
    clearTimeout(fitTimer);
    if (answer.fitReady) {
      const { text, title } = recording;
      fitTimer = setTimeout(() => take(new TextEncoder().encode(text), `${title}.csv`, true), texts.fitDelayMilliseconds);
    }
  }

  function showRunning(on) {
    $('recorder-start').hidden = on;
    screen.show(on);
    changed();
    screen.keepAwake(on);
    clock.run(on);
  }

  const tick = () => clock.tick();

  // The counter's readings are recorded, not counts.
  const readingsChosen = () =>
    /** @type {HTMLInputElement} */ (document.querySelector('input[name="rec-mode"]:checked')).value === 'readings';
  function startAnswer(confirmed, pressedAt) {
    return json(lab.velkora_recording_new($('rec-started-at').value.trim(), pressedAt, Number($('rec-interval').value),
                                          readingsChosen() ? 1 : 0, $('rec-start-reading').value.trim(),
                                          $('rec-name').value, confirmed));
  }
  // A recording that another tab records: a new one beside it is begun only when the class says so.
  // Where no recording is marked as running, the start is not held up by asking the browser.
  async function runningElsewhere() {
    if (!saved.runningNow())
      return null;
    const id = await saved.running();
    if (!id || !(await locks.heldAnywhere()).has(id))
      return null;
    const text = await saved.text(id);
    const view = text ? json(lab.velkora_recording_view(text)) : { ok: false };
    return view.ok ? view : null;
  }
  let startAskedBeside = false; // the question the start waits on: beside a running recording, or the module's
  function askAboutStart(question, beside) {
    startAskedBeside = beside;
    $('rec-start-question-text').textContent = question;
    $('rec-start-question').hidden = false;
    $('rec-start-yes').focus();
  }
  // Loading ended when the button was pressed, whatever is asked before the recording begins.
  let pressedAt = 0;
  async function start(confirmed = 0, beside = false) {
    $('rec-start-question').hidden = true;
    if (!beside)
      pressedAt = localNow();
    const other = beside ? null : await runningElsewhere();
    if (other) {
      askAboutStart(`${texts.recStartBeside}${other.title}`, true);
      return;
    }
    const answer = startAnswer(confirmed, pressedAt);
    if (answer.question) {
      askAboutStart(answer.question, false);
      return;
    }
    if (!answer.ok) {
      $('rec-storage').textContent = answer.error;
      return;
    }
    // A recording offered to go on with stays stored, and is listed to go on with later.
    $('rec-resume').hidden = true;
    recordingId = newId();
    written = null;
    locks.hold(recordingId, false);
    document.body.dataset.recording = 'here';
    saved.markRunning(recordingId);
    keep(answer);
    showRunning(true);
    $('rec-entry').focus();
  }

  // --- One tab writes a recording at a time: it holds the recording's Web
  // Lock while it records; a tab that finds the lock taken shows the
  // recording to look at and offers to take it over. Where the browser has no
  // Web Locks, a write of another tab (a storage event, or the stored text
  // changed before this tab's next write) ends this tab's writing all the same.
  const locks = velkoraRecordingLock({ prefix, waitMilliseconds: texts.lockWaitMilliseconds, onTakenOver: (id) => {
    if (recording && recordingId === id)
      lost();
  } });
  function lost() {
    clearTimeout(fitTimer);
    recording = null;
    written = null;
    locks.letGo();
    rows.hideUndo();
    showRunning(false);
    listSaved();
    $('rec-storage').textContent = texts.recTakenOver;
    document.body.dataset.recording = 'taken-over';
  }
  window.addEventListener('storage', (event) => {
    if (!recording || event.key !== prefix + recordingId || event.newValue === written)
      return;
    if (event.newValue === null) { // deleted by a page that did not know it runs here: stored again
      written = null;
      keep(recording);
    } else {
      lost();
    }
  });

  // The answer to an entry: stored, refused with why, or asked about.
  function enter(index, value, confirmed = 0) {
    const answer = json(lab.velkora_recording_enter(recording.text, index, value, confirmed));
    if (answer.ok)
      keep(answer);
    return answer;
  }
  function showEntryError(message) {
    $('rec-entry-error').textContent = message;
    $('rec-entry').setAttribute('aria-invalid', message ? 'true' : 'false');
  }
  function ask(question, index, value, field) {
    pending = { index, value, field };
    $('rec-question-text').textContent = question;
    $('rec-question').hidden = false;
    $('rec-yes').focus();
  }

  // The clicks the microphone counted in an interval, with its live time; the
  // clicks' times beside the recording where storage has room for them.
  function enterClicks(index, counts, liveSeconds, clicks) {
    if (!recording)
      return false;
    const answer = json(lab.velkora_recording_enter_clicks(recording.text, index, counts, liveSeconds));
    if (!answer.ok) {
      showEntryError(answer.error);
      return false;
    }
    keep(answer);
    if (clicks !== undefined)
      saved.addClicks(recordingId, index, clicks);
    tick();
    return true;
  }

  function enterTyped() {
    tick();
    const input = $('rec-entry');
    if (input.value.trim() === '')
      return;
    // Typed before its interval has ended: kept in the field, and told when it is due.
    const asked = clock.asked();
    if (asked < 0) {
      showEntryError(clock.early());
      earlyShown = true;
      return;
    }
    const answer = enter(asked, input.value.trim());
    if (answer.question) {
      ask(answer.question, asked, input.value.trim(), input);
      return;
    }
    if (!answer.ok) {
      showEntryError(answer.error);
      input.focus();
      return;
    }
    showEntryError('');
    input.value = '';
    tick();
    input.focus();
  }

  // The interval asked for was not counted: a gap, and the next one is asked for.
  function markMissed() {
    tick();
    const asked = clock.asked();
    if (!recording || asked < 0)
      return;
    const answer = json(lab.velkora_recording_miss(recording.text, asked));
    if (answer.ok)
      keep(answer);
    showEntryError(answer.ok ? '' : answer.error);
    tick();
    $('rec-entry').focus();
  }

  function confirmPending(yes) {
    $('rec-question').hidden = true;
    const { index, value, field } = pending;
    pending = null;
    if (yes) {
      const answer = enter(index, value, 1);
      if (!answer.ok) {
        showEntryError(answer.error);
      } else if (field === $('rec-entry')) {
        field.value = '';
        showEntryError('');
      }
      tick();
    }
    field.focus();
    if (!yes && field.select)
      field.select();
  }

  // --- The rows: a correction typed into one, or its deletion, is entered as any entry is; a deletion
  // can be undone until anything else is stored.
  function correctRow(row, typed, field, problem) {
    const before = recording.text;
    const answer = enter(Number(row.index), typed);
    if (answer.question) {
      ask(answer.question, Number(row.index), typed, field);
    } else if (!answer.ok) {
      problem.textContent = answer.error;
      field.setAttribute('aria-invalid', 'true');
    } else if (typed === '') {
      rows.offerUndo(before, answer.text, row.interval);
    }
    tick();
  }
  function deleteRow(row) {
    const before = recording.text;
    const answer = enter(Number(row.index), '');
    if (answer.ok)
      rows.offerUndo(before, answer.text, row.interval);
    tick();
  }
  // The text before the deletion differs from the one stored now by that row alone.
  function undoDeletion(before, after) {
    if (!recording || recording.text !== after)
      return;
    const view = json(lab.velkora_recording_view(before));
    if (view.ok)
      keep(view);
    tick();
    $('rec-entry').focus();
  }
  function showRows() {
    rows.show(recording.rows);
    screen.showPictureOrWait();
  }

  // Ending asks first; an ended recording stays stored and can be continued.
  function stop() {
    $('rec-stop-question').hidden = true;
    Promise.all([saved.markRunning(null), saved.markMicrophone(null)])
      .then(() => { document.body.dataset.recording = 'ended'; });
    recording = null;
    written = null;
    locks.letGo();
    rows.hideUndo();
    showRunning(false);
    listSaved();
    $('rec-start').focus();
  }

  // Go on with a stored recording: the clock runs on from its end of loading.
  // Where another tab records it, it is only shown, and can be taken over.
  async function resume(id, view, steal = false) {
    $('rec-resume').hidden = true;
    if (!(await locks.hold(id, steal))) {
      $('rec-storage').replaceChildren(texts.recOtherTab);
      const takeOver = document.createElement('button');
      takeOver.type = 'button';
      takeOver.textContent = texts.recTakeOver;
      takeOver.addEventListener('click', async () => {
        $('rec-storage').textContent = '';
        const now = json(lab.velkora_recording_view((await saved.text(id)) || view.text));
        resume(id, now.ok ? now : view, true);
      });
      $('rec-storage').append(takeOver);
      document.body.dataset.recording = 'elsewhere';
      takeOver.focus();
      return;
    }
    recordingId = id;
    recording = view;
    written = view.text;
    document.body.dataset.recording = 'here';
    saved.markRunning(id);
    $('rec-title').textContent = view.title;
    showRows();
    showRunning(true);
    listSaved();
    document.body.dataset.recordedRows = String(view.entries);
    document.body.dataset.storedRows = String(view.entries);
    if (view.fitReady)
      take(new TextEncoder().encode(view.text), `${view.title}.csv`, true);
    $('rec-entry').focus();
  }

  // Every stored recording, newest first: continued, opened, exported, deleted
  // on request. One that another tab records (holds its lock) is not deleted here.
  let listing = 0;
  async function listSaved() {
    const turn = ++listing;
    const [stored, held] = await Promise.all([saved.all(), locks.heldAnywhere()]);
    if (turn !== listing)
      return; // a later listing is on its way
    // Each stored value alone: one that cannot be read, or is damaged or too large, is listed as such.
    const views = stored.map(({ id, text }) => {
      let view = { ok: false, error: texts.recUnreadable };
      try {
        if (typeof text === 'string')
          view = json(lab.velkora_recording_view(text));
      } catch (error) {
        view = { ok: false, error: `${texts.recUnreadable}: ${error.message || error}` };
      }
      return { id, text: text || '', view };
    });
    views.sort((a, b) => (b.view.loadingEnded || '').localeCompare(a.view.loadingEnded || '') || b.id.localeCompare(a.id));
    $('rec-saved-list').replaceChildren(...views.map(({ id, text, view }) => {
      const item = document.createElement('li');
      const name = document.createElement('span');
      const isCurrent = recording && id === recordingId;
      const elsewhere = !isCurrent && held.has(id);
      name.textContent = view.ok ? `${view.title} (${view.entries})` : view.error;
      if (elsewhere)
        name.textContent += `: ${texts.recRunsElsewhere}`;
      item.append(name);
      const button = (caption, action) => {
        const b = document.createElement('button');
        b.type = 'button';
        b.textContent = caption;
        b.setAttribute('aria-label', `${caption}: ${view.ok ? view.title : id}`);
        b.addEventListener('click', action);
        item.append(' ', b);
      };
      if (view.ok && !recording)
        button(texts.recContinue, () => resume(id, view));
      if (view.ok)
        button(texts.recOpen, () => take(new TextEncoder().encode(view.text), `${view.title}.csv`, true));
      button(texts.recExport, () => download(view.ok ? `${view.title}.csv` : `${id}.csv`,
                                             new Blob([text], { type: 'text/csv' })));
      if (!isCurrent && !elsewhere)
        button(texts.recDelete, async () => {
          if (!window.confirm(`${texts.recDelete}: ${view.ok ? view.title : id}?`))
            return;
          // Another tab may have begun to record it while the question stood.
          if (!(await locks.heldAnywhere()).has(id))
            await saved.remove(id);
          listSaved();
        });
      return item;
    }));
    document.body.dataset.listed = String(turn);
  }

  // A recording that was running when the page closed (reloaded, closed,
  // its language changed) comes back by itself, its screen open; where
  // another tab records it, that is said. One that cannot be read is offered
  // to put aside (it stays stored).
  async function offerResume() {
    const id = await saved.running();
    const text = id && await saved.text(id);
    if (!text || recording)
      return;
    const view = json(lab.velkora_recording_view(text));
    microphoneWasCounting = (await saved.microphone()) === id;
    if (view.ok) {
      await resume(id, view);
      return;
    }
    $('rec-resume').hidden = false;
    $('rec-resume-text').textContent = view.error;
    $('rec-resume-aside').onclick = () => {
      $('rec-resume').hidden = true;
      saved.markRunning(null);
      listSaved();
    };
    $('rec-resume-aside').focus();
  }

  $('rec-start').addEventListener('click', () => start(0));
  $('rec-start-yes').addEventListener('click', () => start(startAskedBeside ? 0 : 1, true));
  $('rec-start-no').addEventListener('click', () => {
    $('rec-start-question').hidden = true;
    $('rec-started-at').focus();
  });
  $('rec-enter').addEventListener('click', enterTyped);
  $('rec-missed').addEventListener('click', markMissed);
  $('rec-entry').addEventListener('keydown', (event) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      enterTyped();
    }
  });
  $('rec-entry').addEventListener('input', () => showEntryError(''));
  $('rec-yes').addEventListener('click', () => confirmPending(true));
  $('rec-no').addEventListener('click', () => confirmPending(false));
  $('rec-stop').addEventListener('click', () => {
    $('rec-stop-question').hidden = false;
    $('rec-stop-no').focus();
  });
  $('rec-stop-yes').addEventListener('click', stop);
  $('rec-stop-no').addEventListener('click', () => {
    $('rec-stop-question').hidden = true;
    $('rec-entry').focus();
  });
  // The running recording as its CSV: always at hand, and the one way out where nothing is stored.
  const exportRunning = () => {
    if (recording)
      download(`${recording.title}.csv`, new Blob([recording.text], { type: 'text/csv' }));
  };
  $('rec-export').addEventListener('click', exportRunning);
  $('rec-unsaved-export').addEventListener('click', exportRunning);
  document.querySelectorAll('input[name="rec-mode"]').forEach((radio) => radio.addEventListener('change', () => {
    $('rec-start-reading').disabled = !readingsChosen();
  }));
  $('rec-start-reading').disabled = true;
  // The recorder is ready once the stored recordings are listed and the one that ran is offered.
  Promise.all([listSaved(), offerResume()]).finally(() => { document.body.dataset.recorder = 'ready'; });
  return {
    fit,
    enterClicks,
    localNow,
    current: () => recording && { loadingEndedSeconds: recording.loadingEndedSeconds,
                                  intervalSeconds: recording.intervalSeconds },
    onChange: (listener) => listeners.push(listener),
    // The microphone counts into the running recording (or stopped doing so at the class's wish).
    microphone: (on) => {
      microphoneWasCounting = false;
      if (recording)
        saved.markMicrophone(on ? recordingId : null);
    },
    microphoneInterrupted: () => microphoneWasCounting,
    // The microphone counts from interval `first` on (-1: it stopped): those are not asked for.
    microphoneCounts: (first) => {
      microphoneFrom = first;
      tick();
    },
  };
}
