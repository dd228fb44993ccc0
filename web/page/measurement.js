// @ts-check
// The page's measurement section: it takes a class's counts where they are
// (pasted, opened, dropped, or recorded minute by minute), hands them to the
// fit worker, and shows what the module read, fitted and drew. Every text,
// rule and number is the module's; this script moves bytes between the
// browser (files, clipboard, storage, clock, canvas) and the module.
'use strict';
function velkoraMeasurement(page) {
  const { module, $, paintPicture, separator } = page;
  const lab = velkoraLabCalls(module);
  const json = (text) => JSON.parse(text);
  const texts = json(lab.velkora_measurement_texts());
  const sep = () => separator(); // the decimal separator of the browser's language, as a character code

  // --- The section's texts, all from the module: each element names its own (data-text, and
  // data-text-ATTRIBUTE for an attribute's), and the module gives them keyed by those names.
  const elementTexts = json(lab.velkora_element_texts());
  for (const element of document.querySelectorAll('*'))
    for (const { name, value } of [...element.attributes])
      if (name === 'data-text')
        element.textContent = elementTexts[value];
      else if (name.startsWith('data-text-'))
        element.setAttribute(name.slice('data-text-'.length), elementTexts[value]);
  texts.recordingIntervals.forEach((seconds, i) => {
    const option = document.createElement('option');
    option.value = String(seconds);
    option.textContent = texts.recordingIntervalLabels[i];
    option.selected = seconds === texts.recordingIntervalChosen;
    $('rec-interval').append(option);
  });
  $('fit-point').value = page.fields[2].value;

  // --- The text in hand: its bytes, its name, where it came from.
  let source = null; // { bytes: Uint8Array, name, recording: bool }
  let result = null; // the fit's answer
  const encoder = new TextEncoder();

  // The settings the module reads, each from its field.
  const settingIds = { columns: 'columns', interval: 'single-interval', timeUnit: 'time-unit', loadingEnded: 'loading-ended', session: 'session',
                       load: 'fit-load', delay: 'fit-delay', background: 'fit-background', deadTime: 'fit-dead-time',
                       point: 'fit-point', sample: 'fit-sample' };
  function settingsText() {
    const value = (id) => $(id).value.replace(/\n/g, ' ').trim();
    return [`file=${source ? source.name : ''}`,
            ...Object.entries(settingIds).map(([key, id]) => `${key}=${value(id)}`)].join('\n');
  }

  // --- The fit worker: the measurement's module in a worker. Work that is no
  // longer wanted (a new text, a new entry) ends with its worker.
  let workerUrl = null; // made when the first fit comes, once the page is parsed
  let worker = null;
  let busy = false;
  let requestId = 0;
  function startWorker() {
    // The measurement's module, its calls and the worker's script, as one text.
    workerUrl = workerUrl || URL.createObjectURL(new Blob(
      [[page.labSource(), $('lab-calls-script').textContent, $('fit-worker-script').textContent].join('\n')],
      { type: 'text/javascript' }));
    worker = new Worker(workerUrl);
    worker.onmessage = (event) => onWorkerMessage(event.data);
    worker.onerror = (event) => {
      event.preventDefault();
      failed(event.message || '');
    };
  }
  // A worker that failed is not asked again; the text stays in hand for the next try.
  function failed(why) {
    busy = false;
    if (worker)
      worker.terminate();
    worker = null;
    showStatus(false);
    showFitMessage(texts.workerFailed + (why === 'memory' ? texts.outOfMemory : why) + texts.workerFailedAfter);
    document.body.dataset.fit = 'failed';
  }
  function cancel() {
    if (!busy)
      return;
    ++requestId;
    busy = false;
    worker.terminate();
    worker = null;
    showStatus(false);
    showFitMessage(texts.fitCancelled);
    document.body.dataset.fit = 'cancelled';
  }
  // A message where the fit's result would stand: never a blank picture under a bar that does not end.
  function showFitMessage(message) {
    $('fit-result').hidden = false;
    showLines($('fit-plain'), 'p', [message]);
    $('fit-plain').classList.add('message');
    $('fit-take-background').hidden = true;
    $('fit-summary').textContent = message;
    $('fit-meanings').replaceChildren();
    result = null;
    paintFit();
  }
  function showLines(box, tag, lines) {
    box.replaceChildren(...lines.map((line) => {
      const element = document.createElement(tag);
      element.textContent = line;
      return element;
    }));
  }
  function fit() {
    if (!source)
      return;
    if (document.readyState === 'loading') {
      page.whenParsed(fit);
      return;
    }
    if (busy && worker) {
      worker.terminate();
      worker = null;
    }
    if (!worker)
      startWorker();
    busy = true;
    showStatus(true);
    const id = ++requestId;
    $('fit-progress').removeAttribute('value'); // reading: how long it takes is not known yet
    document.body.dataset.fit = 'running';
    worker.postMessage({ id, bytes: source.bytes, settings: settingsText(), separator: sep(),
                         language: document.documentElement.lang });
  }
  function onWorkerMessage(message) {
    if (message.id !== requestId)
      return;
    if (message.stage === 'progress') {
      $('fit-progress').value = message.share;
      return;
    }
    if (message.stage === 'read') {
      showReading(message.result);
      if (!message.result.ok) {
        busy = false;
        showStatus(false);
        document.body.dataset.fit = 'refused';
      }
      return;
    }
    if (message.stage === 'failed') {
      failed(message.error);
      return;
    }
    busy = false;
    showStatus(false);
    showFit(message.result);
  }

  function showStatus(running) {
    $('fit-status').hidden = !running;
    if (running)
      $('fit-result').hidden = false;
  }
  function showSettingsError(message) {
    $('settings-error').textContent = message;
  }

  // --- What was read, or where and why it could not be.
  function showReading(answer) {
    showSettingsError('');
    const error = $('read-error');
    if (!answer.ok && answer.stage === 'settings') {
      showSettingsError(texts.settingsWrong + answer.error);
      error.hidden = true;
      return;
    }
    if (!answer.ok) {
      error.hidden = false;
      $('read-error-text').textContent = answer.error;
      const hasLine = answer.lineText !== undefined && answer.line > 0;
      $('read-error-line-caption').hidden = !hasLine;
      $('read-error-line').hidden = !hasLine;
      $('read-error-line').textContent = hasLine ? answer.lineText : '';
      $('read-error-need').textContent = answer.need === 'loadingEnd' ? texts.needLoadingEnd
        : answer.need === 'columns' ? texts.needColumns : answer.need === 'session' ? texts.needSession
        : answer.need === 'timeUnit' ? texts.needTimeUnit : '';
      if (answer.sessions)
        showSessions(answer.sessions, answer.sessionAuto);
      // The fields that can mend the reading (the end of loading, the session, the columns) stay in sight.
      $('reading').hidden = false;
      $('reading-lines').replaceChildren();
      $('fit-result').hidden = true;
      return;
    }
    error.hidden = true;
    $('reading').hidden = false;
    showSessions(answer.sessions || [], answer.sessionAuto);
    $('single-interval').hidden = !answer.singleColumn;
    $('single-interval-label').hidden = !answer.singleColumn;
    const list = $('reading-lines');
    list.replaceChildren(...answer.reading.map((line) => {
      const item = document.createElement('li');
      item.textContent = line;
      return item;
    }));
  }

  // A logger file's sessions to choose from, the first entry named for what the reader does without
  // a choice; the choice stays while the same file is read again.
  function showSessions(sessions, autoLabel = texts.sessionAuto) {
    const select = $('session');
    const chosen = select.value;
    $('session-auto').textContent = autoLabel || texts.sessionAuto;
    select.replaceChildren($('session-auto'), ...sessions.map((s) => {
      const option = document.createElement('option');
      option.value = s.number;
      option.textContent = s.label;
      return option;
    }));
    select.value = sessions.some((s) => String(s.number) === chosen) ? chosen : '';
    select.hidden = sessions.length === 0;
    $('session-label').hidden = sessions.length === 0;
  }

  function showFit(answer) {
    if (answer.reading)
      showReading({ ok: true, reading: answer.reading, sessions: answer.sessions, sessionAuto: answer.sessionAuto, singleColumn: answer.singleColumn });
    if (!answer.ok) {
      if (answer.stage === 'fit') {
        showFitMessage(answer.error);
      } else {
        showReading(answer);
      }
      document.body.dataset.fit = 'refused';
      return;
    }
    result = answer;
    $('fit-result').hidden = false;
    showLines($('fit-plain'), 'p', answer.result);
    // A run with no sample: its background, offered as the measured background of the next fit.
    $('fit-take-background').hidden = !answer.backgroundOffer;
    $('fit-take-background').dataset.offer = answer.backgroundOffer || '';
    $('fit-plain').classList.remove('message');
    showLines($('fit-meanings'), 'li', answer.meanings);
    $('fit-summary').textContent = answer.summary;
    paintFit();
    document.body.dataset.fit = 'done';
  }

  function paintFit() {
    const canvas = $('fit-chart');
    if (!result) {
      canvas.getContext('2d').clearRect(0, 0, canvas.width, canvas.height);
      return;
    }
    const residuals = $('fit-residuals').checked ? 1 : 0;
    const projector = page.projector() ? 1 : 0;
    paintPicture(canvas, (w, h, r) => lab.velkora_measurement_picture(result.record, w, h, r, residuals, sep(), projector));
  }

  // --- A text in: pasted, opened or dropped. A file too large is refused before it is read.
  // A text kept over a change of language comes back with the settings it was read with.
  function take(bytes, name, recording = false, settings = null) {
    source = { bytes, name, recording };
    showSessions([]); // a new text: its own sessions, if any
    if (settings)
      restoreSettings(settings);
    result = null;
    fit();
  }
  const settingsNow = () => Object.fromEntries(Object.values(settingIds).map((id) => [id, $(id).value]));
  function restoreSettings(settings) {
    for (const id of Object.values(settingIds)) {
      const field = $(id);
      const value = settings[id];
      if (typeof value !== 'string')
        continue;
      // A session is offered once the text is read again; until then its number stands alone.
      if (field.tagName === 'SELECT' && ![...field.options].some((option) => option.value === value)) {
        const option = document.createElement('option');
        option.value = value;
        option.textContent = value;
        field.append(option);
      }
      field.value = value;
    }
  }
  function tooLarge(size) {
    if (size <= texts.maxBytes)
      return false;
    showReading({ ok: false, error: json(lab.velkora_measurement_too_large(size, sep())).error });
    return true;
  }
  async function takeFile(file) {
    if (!file)
      return;
    const kind = await sound.kindOf(file);
    if (kind !== 'none') {
      sound.countFile(file, kind, sep());
      return;
    }
    if (tooLarge(file.size))
      return;
    file.arrayBuffer().then((buffer) => take(new Uint8Array(buffer), file.name));
  }
  $('paste-read').addEventListener('click', () => {
    const bytes = encoder.encode($('paste').value);
    if (!tooLarge(bytes.length))
      take(bytes, texts.pastedName);
  });
  $('paste').addEventListener('paste', () => setTimeout(() => $('paste-read').click(), 0));
  $('open-file').addEventListener('change', (event) => {
    takeFile(event.target.files[0]);
    event.target.value = ''; // the same file can be opened again, after its settings changed
  });
  const section = $('measurement');
  section.addEventListener('dragover', (event) => {
    event.preventDefault();
    section.classList.add('dropping');
  });
  section.addEventListener('dragleave', () => section.classList.remove('dropping'));
  section.addEventListener('drop', (event) => {
    event.preventDefault();
    section.classList.remove('dropping');
    const file = event.dataTransfer.files && event.dataTransfer.files[0];
    if (file)
      takeFile(file);
    else if (event.dataTransfer.getData('text/plain'))
      take(encoder.encode(event.dataTransfer.getData('text/plain')), texts.pastedName);
  });
  for (const id of Object.values(settingIds))
    $(id).addEventListener('change', fit);
  $('fit-run').addEventListener('click', fit);
  $('fit-cancel').addEventListener('click', cancel);
  $('fit-residuals').addEventListener('change', paintFit);
  $('fit-take-background').addEventListener('click', () => {
    $('fit-background').value = $('fit-take-background').dataset.offer;
    $('fit-take-background').hidden = true;
    $('fit-background').focus();
  });
  new ResizeObserver(paintFit).observe($('fit-box'));
  // The projector's view: the type grows with the screen's height, the fit's picture twice as large.
  $('projector').checked = page.projector();
  $('projector').addEventListener('change', () => {
    page.chooseView($('projector').checked);
    paintFit();
  });

  // --- Out of the page: downloads made in the page, nothing sent anywhere.
  function download(name, blob) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
  }
  const baseName = () => (source ? source.name.replace(/\.[^.]*$/, '').replace(/[^\w.-]+/g, '_') : texts.fileMeasurement);
  $('export-csv').addEventListener('click', () => {
    if (source)
      download(`${baseName()}.csv`, new Blob([source.bytes], { type: 'text/csv' }));
  });
  $('export-json').addEventListener('click', () => {
    if (result)
      download(`${baseName()}${texts.fileFitSuffix}.json`, new Blob([result.json], { type: 'application/json' }));
  });
  $('export-svg').addEventListener('click', () => {
    if (!result)
      return;
    const { width, height } = $('fit-chart').getBoundingClientRect();
    const answer = json(lab.velkora_measurement_svg(result.record, Math.round(width), Math.round(height),
                                                    $('fit-residuals').checked ? 1 : 0, sep()));
    download(`${baseName()}${texts.fileFitSuffix}.svg`, new Blob([answer.svg], { type: 'image/svg+xml' }));
  });
  $('export-png').addEventListener('click', () => {
    if (result)
      $('fit-chart').toBlob((blob) => download(`${baseName()}${texts.fileFitSuffix}.png`, blob), 'image/png');
  });
  // --- The lab report: drawn for A4 when the page is printed, from the fit in hand.
  velkoraLabReport({ $, texts, lab, paintPicture, separator: sep, showLines, fitted: () => result,
                     name: () => (source ? source.name : '') });
  $('to-simulation').addEventListener('click', () => {
    if (!result)
      return;
    result.simulationTexts.forEach((text, i) => { page.fields[i].value = text; });
    $('simulation-note').textContent = result.simulationNote;
    page.compute();
    page.fields[0].scrollIntoView({ block: 'nearest' });
  });

  // --- Practice data: velkora-sim --counts for the form's texts and these options; a link carries them.
  const practiceIds = { load: 'practice-load', peak: 'practice-peak', background: 'practice-background',
                        interval: 'practice-interval', deadTime: 'practice-dead-time', seed: 'practice-seed' };
  const practice = json(lab.velkora_practice_defaults());
  practice.keys.forEach((key) => { $(practiceIds[key]).value = practice.defaults[key]; });
  function makePractice() {
    const options = practice.keys.map((key) => `${key}=${$(practiceIds[key]).value.trim()}`).join('\n');
    const [load, total, point] = page.fields.map((f) => f.value);
    const answer = json(lab.velkora_practice_counts(load, total, point, options));
    $('practice-error').textContent = answer.ok ? '' : answer.error;
    if (!answer.ok)
      return;
    const link = $('practice-link');
    const { fragment } = json(lab.velkora_practice_link(load, total, point, options));
    link.href = `${location.href.split('#')[0]}#${fragment}`;
    link.hidden = false;
    take(encoder.encode(answer.csv), answer.name);
  }
  $('practice-make').addEventListener('click', makePractice);
  // A practice link: its options ("key=value" lines, read by the module) into the fields, made and fitted.
  function fromLink(lines) {
    if (lines === null)
      return;
    for (const line of lines.split('\n')) {
      const equals = line.indexOf('=');
      const id = practiceIds[line.slice(0, equals)];
      if (equals > 0 && id)
        $(id).value = line.slice(equals + 1);
    }
    $('practice').open = true;
    makePractice();
  }

  // A change of the page's language reloads it: the text in hand and its settings wait for the page back.
  const { keepForReload, takeKept } = velkoraKeptSource({ texts, source: () => source, settingsNow, take,
                                                           refuse: (error) => showReading({ ok: false, error }) });

  const recorder = velkoraRecorder({ module, $, texts, take, fit, download });
  const sound = velkoraSound({ module, labSource: page.labSource, $, texts, recorder, take });
  return { recorder, fromLink, keepForReload, takeKept };
}
