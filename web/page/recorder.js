// Recording in class: the clock runs from the end of loading, each ended
// interval asks for its count, and after every entry the whole recording
// (its CSV text, which the module writes and checks) goes into the browser's
// storage, so that a reload, a closed tab or a flat battery lose at most the
// entry being typed. A stored recording is read back only through the module.
'use strict';
function velkoraRecorder({ module, $, texts, take, fit, download }) {
  const call = (name, types, ...args) => JSON.parse(module.ccall(name, 'string', types, args));
  const prefix = 'velkora.recording.';
  const currentKey = 'velkora.recording-current';
  const microphoneKey = 'velkora.recording-microphone'; // the recording the microphone was counting into
  const clicksPrefix = 'velkora.clicks.'; // each interval's clicks, where storage has room
  // Seconds since 1970 of the local clock, the scale of the recording's times.
  const localNow = () => (Date.now() - new Date().getTimezoneOffset() * 60000) / 1000;

  // --- Storage: localStorage, written at once; where it is missing or full,
  // the recording stays in the page, and the page says so once.
  let storage = null;
  try {
    window.localStorage.setItem('velkora.probe', '1');
    window.localStorage.removeItem('velkora.probe');
    storage = window.localStorage;
  } catch (error) {
    storage = null;
  }
  let warned = false;
  function noStorage() {
    if (!warned)
      $('rec-storage').textContent = texts.noStorage;
    warned = true;
    document.body.dataset.storage = 'memory';
  }
  if (!storage)
    noStorage();
  function store(key, text) {
    if (!storage)
      return false;
    try {
      storage.setItem(key, text);
      return true;
    } catch (error) {
      noStorage();
      return false;
    }
  }

  let recording = null; // the module's view: text, rows, title, readings
  let asked = -1;
  const listeners = [];
  const changed = () => listeners.forEach((listener) => listener());
  let microphoneWasCounting = false; // when the page opened: counting stopped with it
  let ticker = 0;
  let fitTimer = 0;

  function keep(answer) {
    recording = answer;
    if (store(prefix + answer.loadingEnded, answer.text))
      store(currentKey, answer.loadingEnded);
    showRows();
    listSaved();
    document.body.dataset.recordedRows = String(answer.rows.length);
    // The fit follows without holding up the typing.
    clearTimeout(fitTimer);
    if (answer.fitReady)
      fitTimer = setTimeout(() => take(new TextEncoder().encode(recording.text), `${recording.title}.csv`, true),
                            texts.fitDelayMilliseconds);
  }

  function showRunning(running) {
    $('recorder-start').hidden = running;
    $('recorder-running').hidden = !running;
    $('recorder-rows').hidden = !running; // below the microphone's meter, which a class watches while it places the device
    changed();
    clearInterval(ticker);
    if (running) {
      tick();
      ticker = setInterval(tick, 250);
    }
  }

  function tick() {
    if (!recording)
      return;
    const clock = call('velkora_recording_clock', ['string', 'number'], recording.text, localNow());
    if (!clock.ok)
      return;
    $('rec-clock').value = clock.clock;
    $('rec-cue').textContent = clock.cue;
    $('rec-cue').classList.toggle('due', clock.asked >= 0);
    asked = clock.asked;
    document.body.dataset.asked = String(asked);
  }

  function start() {
    const mode = document.querySelector('input[name="rec-mode"]:checked').value;
    const answer = call('velkora_recording_new', ['string', 'number', 'number', 'number', 'string'],
                        $('rec-started-at').value.trim(), localNow(), Number($('rec-interval').value),
                        mode === 'readings' ? 1 : 0, $('rec-start-reading').value.trim());
    if (!answer.ok) {
      $('rec-storage').textContent = answer.error;
      return;
    }
    keep(answer);
    showRunning(true);
    $('rec-entry').focus();
  }

  function enter(index, value) {
    const answer = call('velkora_recording_enter', ['string', 'number', 'string'], recording.text, index, value);
    if (!answer.ok) {
      $('rec-cue').textContent = answer.error;
      return false;
    }
    keep(answer);
    return true;
  }

  // The clicks the microphone counted in an interval, with its live time; the
  // clicks' times beside the recording where storage has room for them.
  function enterClicks(index, counts, liveSeconds, clicks) {
    if (!recording)
      return false;
    const answer = call('velkora_recording_enter_clicks', ['string', 'number', 'number', 'number'], recording.text,
                        index, counts, liveSeconds);
    if (!answer.ok) {
      $('rec-cue').textContent = answer.error;
      return false;
    }
    keep(answer);
    if (storage && clicks !== undefined) {
      const key = clicksPrefix + recording.loadingEnded;
      try {
        storage.setItem(key, `${storage.getItem(key) || ''}${index}: ${clicks}\n`);
      } catch (error) {
        // The counts are stored; only the clicks' times find no room.
      }
    }
    tick();
    return true;
  }

  function enterTyped() {
    tick();
    const input = $('rec-entry');
    if (asked < 0 || input.value.trim() === '')
      return;
    if (enter(asked, input.value.trim())) {
      input.value = '';
      tick();
    }
    input.focus();
  }

  function showRows() {
    const body = $('rec-rows').tBodies[0];
    body.replaceChildren(...recording.rows.slice().reverse().map((row) => {
      const tr = document.createElement('tr');
      const when = document.createElement('td');
      when.textContent = row.interval;
      const value = document.createElement('td');
      const field = document.createElement('input');
      field.value = row.value;
      field.inputMode = 'numeric';
      field.setAttribute('aria-label', `${texts.recColValue} ${row.interval}`);
      field.addEventListener('change', () => { if (!enter(row.index, field.value.trim())) field.value = row.value; });
      value.append(field);
      const actions = document.createElement('td');
      const remove = document.createElement('button');
      remove.type = 'button';
      remove.textContent = texts.recDelete;
      remove.setAttribute('aria-label', `${texts.recDelete} ${row.interval}`);
      remove.addEventListener('click', () => enter(row.index, ''));
      actions.append(remove);
      tr.append(when, value, actions);
      return tr;
    }));
  }

  function stop() {
    if (storage) {
      storage.removeItem(currentKey);
      storage.removeItem(microphoneKey);
    }
    showRunning(false);
    recording = null;
    listSaved();
  }

  // Every stored recording, by its start: opened, exported, deleted on request.
  function listSaved() {
    const list = $('rec-saved-list');
    if (!storage) {
      list.replaceChildren();
      return;
    }
    const keys = [];
    for (let i = 0; i < storage.length; ++i)
      if (storage.key(i).startsWith(prefix))
        keys.push(storage.key(i));
    keys.sort().reverse();
    list.replaceChildren(...keys.map((key) => {
      const text = storage.getItem(key);
      const view = call('velkora_recording_view', ['string'], text);
      const item = document.createElement('li');
      const name = document.createElement('span');
      name.textContent = view.ok ? `${view.title} (${view.rows.length})` : view.error;
      item.append(name);
      const button = (caption, action) => {
        const b = document.createElement('button');
        b.type = 'button';
        b.textContent = caption;
        b.addEventListener('click', action);
        item.append(' ', b);
      };
      if (view.ok)
        button(texts.recOpen, () => take(new TextEncoder().encode(view.text), `${view.title}.csv`, true));
      button(texts.recExport, () => download(`${key.slice(prefix.length).replace(/[^\w-]+/g, '-')}.csv`,
                                             new Blob([text], { type: 'text/csv' })));
      if (!recording || key !== prefix + recording.loadingEnded)
        button(texts.recDelete, () => {
          if (window.confirm(`${texts.recDelete}: ${view.ok ? view.title : key}?`)) {
            storage.removeItem(key);
            storage.removeItem(clicksPrefix + key.slice(prefix.length));
            listSaved();
          }
        });
      return item;
    }));
  }

  // A recording that was running when the page closed: go on with it, or put it aside (it stays stored).
  function offerResume() {
    if (!storage)
      return;
    const key = storage.getItem(currentKey);
    const text = key && storage.getItem(prefix + key);
    if (!text)
      return;
    const view = call('velkora_recording_view', ['string'], text);
    $('rec-resume').hidden = false;
    $('rec-resume-text').textContent = view.ok ? `${texts.recResumeText}${view.title}` : view.error;
    $('rec-resume-go').hidden = !view.ok;
    microphoneWasCounting = storage.getItem(microphoneKey) === key;
    $('rec-resume-go').onclick = () => {
      $('rec-resume').hidden = true;
      recording = view;
      showRows();
      showRunning(true);
      document.body.dataset.recordedRows = String(view.rows.length);
      if (view.fitReady)
        take(new TextEncoder().encode(view.text), `${view.title}.csv`, true);
      $('rec-entry').focus();
    };
    $('rec-resume-aside').onclick = () => {
      $('rec-resume').hidden = true;
      storage.removeItem(currentKey);
      listSaved();
    };
    $('rec-resume-go').focus();
  }

  $('rec-start').addEventListener('click', start);
  $('rec-enter').addEventListener('click', enterTyped);
  $('rec-entry').addEventListener('keydown', (event) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      enterTyped();
    }
  });
  $('rec-stop').addEventListener('click', stop);
  // The running recording as its CSV: always at hand, and the one way out where nothing is stored.
  $('rec-export').addEventListener('click', () => {
    if (recording)
      download(`aufnahme-${recording.loadingEnded.replace(/[^\w-]+/g, '-')}.csv`,
               new Blob([recording.text], { type: 'text/csv' }));
  });
  document.querySelectorAll('input[name="rec-mode"]').forEach((radio) => radio.addEventListener('change', () => {
    $('rec-start-reading').disabled = document.querySelector('input[name="rec-mode"]:checked').value !== 'readings';
  }));
  $('rec-start-reading').disabled = true;
  listSaved();
  offerResume();
  document.body.dataset.recorder = 'ready';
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
      if (!storage || !recording)
        return;
      if (on)
        store(microphoneKey, recording.loadingEnded);
      else
        storage.removeItem(microphoneKey);
    },
    microphoneInterrupted: () => microphoneWasCounting,
  };
}
