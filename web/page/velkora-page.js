// @ts-check
// The page: every text, limit, message, number, colour, rule and picture
// comes from the program's C++ (the module above), which also keeps the
// page's state; this script only moves them between the module, its map
// workers and the page.
'use strict';
(function () {
  const $ = (id) => document.getElementById(id);
  const fields = /** @type {HTMLInputElement[]} */ ([$('load'), $('total'), $('point')]);
  let texts = null;
  let moduleStarted = false; // the page's module has started: its calls are answered
  let measurement = null;
  // The language chosen on this device or by the link ('' where the browser's is taken), and where it is kept.
  let chosenLanguage = '';
  const languageKey = 'velkora.language';
  // The projector's view, chosen on this device or asked for by the link.
  const viewKey = 'velkora.view';
  let projector = false;

  // A module as the page's scripts hold it. A trap or an abort in a call
  // (memory out of bounds, an exhausted heap) ends that instance: the call
  // fails, a message says so, and a fresh instance takes over. Nothing the
  // user made lives only in a module: the fields, the measurement's text
  // and the recordings are the page's, so the fresh one is given them anew.
  // The page holds two: its own (the form, the charts, the map) and the
  // measurement's, which starts once the first chart is there.
  const lost = new Error('restarting'); // never shown: the listeners below keep it from the console
  const isTrap = (e) => e instanceof WebAssembly.RuntimeError || /^Aborted\(/.test(String(e && e.message));
  // A call while the fresh instance starts (a clock's tick, a resize) does
  // nothing: the notice asks to repeat the last step, and ticks come again.
  window.addEventListener('error', (event) => { if (event.error === lost) event.preventDefault(); });
  window.addEventListener('unhandledrejection', (event) => { if (event.reason === lost) event.preventDefault(); });
  // A module that failed, said above everything, with its cause.
  function sayModuleLost(cause) {
    const notice = $('module-notice');
    notice.textContent = `${texts.moduleLost} (${String(cause && cause.message).slice(0, 80)})`;
    notice.hidden = false;
    return notice;
  }
  function heldModule(create, { whenLost = () => {}, whenBack = () => {} } = {}) {
    let instance = null;
    const attach = (m) => {
      instance = m;
      m.measureTextCell = textCells.measure;
      m.renderTextCell = (...args) => textCells.render(held, ...args);
      return held;
    };
    const startAfresh = (cause) => {
      instance = null;
      whenLost();
      const notice = sayModuleLost(cause);
      document.body.dataset.moduleRestarts = String(Number(document.body.dataset.moduleRestarts || 0) + 1);
      create().then((m) => {
        attach(m);
        notice.textContent = texts.moduleBack;
        whenBack();
      });
    };
    const guarded = (work) => {
      if (!instance)
        throw lost;
      try {
        return work(instance);
      } catch (e) {
        if (isTrap(e) && instance)
          startAfresh(e);
        throw e;
      }
    };
    const held = {
      heapCall: (...args) => guarded((m) => m.heapCall(...args)),
      _malloc: (bytes) => guarded((m) => m._malloc(bytes)),
      _free: (at) => guarded((m) => m._free(at)),
      UTF8ToString: (at) => guarded((m) => m.UTF8ToString(at)),
      get HEAPU8() { return guarded((m) => m.HEAPU8); },
      get HEAPF64() { return guarded((m) => m.HEAPF64); },
      get running() { return instance !== null; },
      start: () => Promise.resolve().then(create).then(attach),
    };
    return held;
  }
  // Each instance is told the page's language, which the page's own module chose at the start.
  const inPageLanguage = (m) => {
    if (texts)
      velkoraPageCalls(m).velkora_language(document.documentElement.lang); // both modules have it
    return m;
  };
  const module = heldModule(() => createVelkora().then(inPageLanguage), {
    whenLost: () => {
      mapReady = false;
      mapWorkers.stop();
    },
    whenBack: () => {
      compute();
      whenParsed(computeMap);
    },
  });
  const page = velkoraPageCalls(module);
  // A packed part of the page (base64 of DEFLATE) as its text, unpacked by the page's module once.
  const unpackedParts = new Map();
  function unpacked(id) {
    if (!unpackedParts.has(id)) {
      const at = page.velkora_unpack($(id).textContent.trim());
      if (!at)
        throw new Error(id); // damaged: said as the module's failure, with the part's name
      unpackedParts.set(id, module.UTF8ToString(at));
      page.velkora_unpack(''); // its room back
    }
    return unpackedParts.get(id);
  }
  // The measurement's module (packed) and scripts are texts at the end of the
  // page until the first chart is there; the policy admits each by its hash.
  const labSource = () => unpacked('lab-module');
  const lab = heldModule(() => {
    if (typeof createVelkoraLab !== 'function')
      [labSource(), ...[...document.querySelectorAll('script[data-measurement]')].map((element) => element.textContent)]
        .forEach((text) => {
          const script = document.createElement('script');
          script.textContent = text;
          document.head.append(script);
        });
    return createVelkoraLab().then(inPageLanguage);
  });
  // The page's module compiles while the rest of the page is read, and the
  // language chosen on this device is read meanwhile: the first look into
  // the browser's storage waits for the browser to open it.
  module.start().then(start);
  let storedLanguage = '';
  let storedView = false;
  try {
    storedLanguage = localStorage.getItem(languageKey) || '';
    storedView = localStorage.getItem(viewKey) === 'projector-view';
  } catch (e) { /* no storage: the browser's language, the page's own view */ }
  function showView(on) {
    projector = on;
    document.documentElement.classList.toggle('projector-view', on);
  }
  // The projector's view chosen: remembered on this device, carried by the address.
  function chooseView(on) {
    showView(on);
    try {
      if (on)
        localStorage.setItem(viewKey, 'projector-view');
      else
        localStorage.removeItem(viewKey);
    } catch (e) { /* not remembered: the address carries it */ }
    showInAddress();
  }
  // Whether the workers' map has reached the module.
  let mapReady = false;

  // The decimal separator: the browser's (mapped by the module as the desktop
  // maps its locale's) where the browser speaks the page's language, else the language's own.
  // The browser's mark is looked up once a page, and kept on the device for
  // the browser and language it belongs to: Intl's first answer in a page
  // takes as long as the first chart's run. A new browser language asks again.
  const decimalKey = 'velkora.decimal';
  let browserDecimal = null; // { language, agent, mark }
  function lookUpDecimal() {
    const language = navigator.language || '';
    const agent = navigator.userAgent;
    try {
      const kept = JSON.parse(localStorage.getItem(decimalKey));
      if (kept && kept.language === language && kept.agent === agent && typeof kept.mark === 'string') {
        browserDecimal = kept;
        return;
      }
    } catch (e) { /* nothing kept, or no storage: Intl answers */ }
    const parts = new Intl.NumberFormat(language || undefined).formatToParts(0.5);
    const decimal = parts.find((p) => p.type === 'decimal');
    browserDecimal = { language, agent, mark: decimal ? decimal.value : '' };
    try {
      localStorage.setItem(decimalKey, JSON.stringify(browserDecimal));
    } catch (e) { /* not kept: the next page asks again */ }
  }
  window.addEventListener('languagechange', () => { browserDecimal = null; });
  let separatorCode = null; // the module's answer for browserDecimal, in the page's one language
  function separator() {
    if (browserDecimal === null) {
      lookUpDecimal();
      separatorCode = null;
    }
    if (separatorCode === null)
      separatorCode = page.velkora_page_separator(browserDecimal.language, browserDecimal.mark);
    return separatorCode;
  }

  // The catalogue's languages in the switch, each named in itself.
  function offerLanguages() {
    const choice = JSON.parse(page.velkora_languages());
    $('language-label').textContent = choice.label;
    $('language').replaceChildren(...choice.languages.map((l) => {
      const option = document.createElement('option');
      option.value = l.code;
      option.lang = l.code;
      option.textContent = l.name;
      return option;
    }));
    /** @type {HTMLSelectElement} */ ($('language')).value = choice.chosen;
  }

  function colour(bgr) {
    return `rgb(${bgr & 0xff},${(bgr >> 8) & 0xff},${(bgr >> 16) & 0xff})`;
  }

  // A canvas's size in whole CSS pixels: that of its box.
  function cssSize(canvas) {
    const box = canvas.parentElement.getBoundingClientRect();
    return { width: Math.max(0, Math.floor(box.width)), height: Math.max(0, Math.floor(box.height)) };
  }

  // Puts a picture of the module onto a canvas, for its device pixels, as
  // the module drew it, its texts included (see textCells below).
  // A picture for paper gives its own size in CSS pixels and its own ratio.
  function paintPicture(canvas, draw, size = cssSize(canvas), ratio = window.devicePixelRatio || 1, from = module) {
    const { width, height } = size;
    const picture = JSON.parse(draw(width, height, ratio));
    if (canvas.width !== picture.width || canvas.height !== picture.height) {
      canvas.width = picture.width;
      canvas.height = picture.height;
    }
    canvas.style.width = `${width}px`;
    canvas.style.height = `${height}px`;
    // Where the texts went, in device pixels: all else is the shared pixel rules'.
    canvas.dataset.textCells = JSON.stringify(picture.textCells);
    // The paint box the module laid the picture out in, and its CSS pixels to the unit.
    canvas.dataset.layout = `${picture.layoutWidth}x${picture.layoutHeight}`;
    canvas.dataset.scale = String(picture.scale);
    if (picture.width < 1 || picture.height < 1)
      return picture;
    const bytes = new Uint8ClampedArray(from.HEAPU8.buffer, picture.pixels, picture.width * picture.height * 4);
    canvas.getContext('2d').putImageData(new ImageData(bytes, picture.width, picture.height), 0, 0);
    return picture;
  }

  // The module's texts, measured and rendered by the browser when the module draws them.
  const textCells = velkoraTextCells({ font: () => texts.chartFont, colour });

  function paintChart() {
    if (!module.running)
      return;
    const picture = paintPicture($('chart'), (w, h, r) => page.velkora_draw(w, h, r, fields[2].value));
    if (picture.error !== undefined)
      showError(picture.report);
  }

  function paintHalfLife() {
    if (module.running)
      paintPicture($('halflife'), (w, h, r) => page.velkora_draw_halflife(w, h, r));
  }

  function paintMap() {
    if (module.running && mapReady)
      paintPicture($('map'), (w, h, r) => page.velkora_map_draw(w, h, r));
  }

  function describe(result) {
    $('chart-description').textContent = result.description;
    $('chart').setAttribute('aria-label', `${texts.chartName}. ${result.description}`);
    $('halflife').setAttribute('aria-label', `${texts.halfLifeHeading}. ${result.description}`);
  }

  // The address carries the values in use: a copied link opens the same chart.
  function showInAddress() {
    const hash = page.velkora_address(fields[0].value, fields[1].value, fields[2].value, chosenLanguage, projector ? 1 : 0);
    if (location.hash !== hash)
      history.replaceState(null, '', hash);
  }
  // Work that a burst of calls asks for once, when `schedule` runs it.
  const coalesced = (schedule, work) => {
    let pending = false;
    return () => {
      if (pending)
        return;
      pending = true;
      schedule(() => {
        pending = false;
        work();
      });
    };
  };
  // After a click, once its chart is on the screen: the address bar is no part of it.
  const showInAddressSoon = coalesced(afterNextFrame, showInAddress);

  // "Rechnen": as the window does it.
  function compute() {
    const result = JSON.parse(page.velkora_compute(fields[0].value, fields[1].value, fields[2].value, separator(), 0));
    if (result.error !== undefined) {
      result.takenTexts.forEach((text, i) => { fields[i].value = text; });
      showError(result.report);
      return;
    }
    result.fieldTexts.forEach((text, i) => { fields[i].value = text; });
    /** @type {HTMLOutputElement} */ ($('result')).value = result.halfLifeText;
    describe(result);
    paintChart();
    // The chart first; the half-life over time and the map follow in the next frame, the address after it.
    paintBesides();
    showInAddressSoon();
  }

  const paintBesides = coalesced((then) => requestAnimationFrame(then), () => {
    const begun = performance.now();
    paintHalfLife();
    performance.measure('velkora-halflife', { start: begun, end: performance.now() });
    paintMap();
    performance.measure('velkora-besides', { start: begun, end: performance.now() });
  });

  function whenParsed(then) {
    if (document.readyState === 'loading')
      document.addEventListener('DOMContentLoaded', then, { once: true });
    else
      then();
  }

  function showError(report) {
    $('error-text').textContent = report;
    const dialog = /** @type {HTMLDialogElement} */ ($('error-dialog'));
    if (!dialog.open)
      dialog.showModal();
    $('error-ok').focus();
  }

  // The state after loading: the form's defaults and their chart, as a restarted program would show.
  function restart() {
    page.velkora_reset();
    texts.defaults.forEach((text, i) => { fields[i].value = text; });
    compute();
  }

  // The map's cells: shown under the pointer or the arrow keys, chosen into the form.
  function showCell(cell) {
    /** @type {HTMLOutputElement} */ ($('map-cell')).value = cell.text !== undefined ? cell.text : '';
  }

  function chooseCell(cell) {
    if (cell.load === undefined)
      return;
    showCell(cell);
    cell.fieldTexts.forEach((text, i) => { fields[i].value = text; });
    compute();
  }

  function cellUnder(event) {
    const canvas = $('map');
    const box = canvas.getBoundingClientRect();
    const { width, height } = cssSize(canvas);
    return JSON.parse(page.velkora_map_cell_at(width, height, Math.floor(event.clientX - box.left),
                                        Math.floor(event.clientY - box.top), separator()));
  }

  // The module says what a key does: move the chosen cell, or choose it.
  function onMapKey(event) {
    const answer = JSON.parse(page.velkora_map_key(event.key, separator()));
    if (answer.chooses) {
      event.preventDefault();
      chooseCell(answer);
    } else if (answer.moved) {
      event.preventDefault();
      showCell(answer);
      paintMap();
    }
  }

  // The map, computed in workers once the first chart is there.
  const mapWorkers = velkoraMapWorkers({ $, texts: () => texts, module, page, unpacked, complete: mapComplete });
  const computeMap = () => mapWorkers.compute();

  function mapComplete(simd, milliseconds, workerMilliseconds) {
    mapReady = true;
    // The link takes the progress's place, so that nothing below it moves.
    $('map-progress-caption').hidden = true;
    $('map-progress').hidden = true;
    const csv = new Blob([module.UTF8ToString(page.velkora_map_csv())], { type: 'text/csv' });
    const link = /** @type {HTMLAnchorElement} */ ($('map-csv'));
    link.href = URL.createObjectURL(csv);
    link.download = texts.mapCsvFile;
    link.textContent = texts.mapCsv;
    link.hidden = false;
    paintMap();
    performance.mark('velkora-map');
    document.body.dataset.mapMilliseconds = milliseconds.toFixed(1);
    document.body.dataset.mapWorkerMilliseconds = workerMilliseconds.map((t) => t.toFixed(1)).join(' ');
    document.body.dataset.mapSimd = String(simd);
    document.body.dataset.map = 'ready';
  }

  function start() {
    moduleStarted = true;
    // The page's language, which the module chooses: the link's, the one chosen here before, the browser's.
    const link = JSON.parse(page.velkora_link_parts(location.hash.slice(1)));
    const stored = storedLanguage;
    chosenLanguage = link.language || stored;
    showView(link.projector || storedView);
    document.documentElement.lang = page.velkora_page_language(link.language, stored, (navigator.languages || [navigator.language || '']).join(','));
    offerLanguages();
    texts = JSON.parse(page.velkora_form_texts());
    document.title = texts.title;
    document.documentElement.style.setProperty('--form', colour(texts.formColour));
    $('chart-box').style.aspectRatio = `${texts.chartBox[0]} / ${texts.chartBox[1]}`;
    $('error-title').textContent = texts.errorHeading;
    $('error-ok').textContent = texts.reportButtons[0];
    $('error-abort').textContent = texts.reportButtons[1];
    $('title').textContent = texts.title;
    $('chain').textContent = texts.chain;
    ['load-caption', 'total-caption', 'point-caption'].forEach((id, i) => { $(id).textContent = texts.captions[i]; });
    $('compute').textContent = texts.button;
    $('result-caption').textContent = texts.halfLifeCaption;
    $('map-heading').textContent = texts.mapHeading;
    $('map-hint').textContent = texts.mapHint;
    $('map-progress-caption').textContent = texts.mapProgress;
    $('map').setAttribute('aria-label', texts.mapName);
    $('halflife-heading').textContent = texts.halfLifeHeading;
    // A case handed out as a link, velkora.html#15,45,30; a practice link adds
    // the measurement section's practice options. The module reads the address.
    const fromAddress = link.form;
    // As the window starts: the defaults and their chart.
    texts.defaults.forEach((text, i) => { fields[i].value = text; });
    compute();
    // Then the link's texts as if typed, and "Rechnen".
    if (fromAddress.length === 3) {
      fromAddress.forEach((text, i) => { fields[i].value = text; });
      compute();
    }
    performance.mark('velkora-first-chart');
    document.body.dataset.shown = 'true';
    // The map and the measurement wait for the first chart's frame: the
    // measurement lies below the first screen and is laid out once its module
    // is there. Their modules stand at the end of the page, which the parser
    // may not have reached.
    afterNextFrame(() => whenParsed(() => {
      computeMap();
      lab.start().then(() => {
        document.body.dataset.measurement = 'true';
        measurement = velkoraMeasurement({ module: lab, labSource, $, separator, fields, compute, whenParsed,
          projector: () => projector, chooseView,
          paintPicture: (canvas, draw, size, ratio) => paintPicture(canvas, draw, size, ratio, lab) });
        measurement.fromLink(link.practice);
        measurement.takeKept();
        document.body.dataset.ready = 'true';
      }).catch(sayModuleLost);
    }));
  }

  // Once the frame that is due has been made: a frame's callbacks run before
  // it is drawn, a task queued from them after.
  function afterNextFrame(then) {
    requestAnimationFrame(() => setTimeout(then, 0));
  }

  // Typed text as the window's fields take it from the keyboard; pasted text passes, as there.
  fields.forEach((field, i) => {
    field.addEventListener('beforeinput', (event) => {
      if (moduleStarted && event.inputType === 'insertText' && event.data && !page.velkora_typed_accepted(i, event.data))
        event.preventDefault();
    });
  });
  $('compute').addEventListener('click', compute);
  // Another language: remembered on this device, carried by the address, the page loaded in it.
  $('language').addEventListener('change', async () => {
    chosenLanguage = /** @type {HTMLSelectElement} */ ($('language')).value;
    try {
      localStorage.setItem(languageKey, chosenLanguage);
    } catch (e) { /* not remembered: the address carries it */ }
    showInAddress();
    if (measurement)
      await measurement.keepForReload();
    location.reload();
  });
  $('module-notice').addEventListener('click', () => {
    $('module-notice').hidden = module.running && (lab.running || measurement === null);
  });
  const errorDialog = /** @type {HTMLDialogElement} */ ($('error-dialog'));
  $('error-ok').addEventListener('click', () => errorDialog.close());
  $('error-abort').addEventListener('click', () => {
    errorDialog.close();
    restart();
  });
  const map = $('map');
  map.addEventListener('pointermove', (event) => {
    if (mapReady)
      showCell(cellUnder(event));
  });
  map.addEventListener('click', (event) => {
    if (mapReady)
      chooseCell(cellUnder(event));
  });
  map.addEventListener('keydown', onMapKey);
  new ResizeObserver(paintChart).observe($('chart-box'));
  new ResizeObserver(paintHalfLife).observe($('halflife-box'));
  new ResizeObserver(paintMap).observe($('map-box'));
  // A change of the pixel ratio (the window moved to another screen, zoom) draws anew.
  const watchRatio = () => {
    window.matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener('change', () => {
      paintChart();
      paintHalfLife();
      paintMap();
      watchRatio();
    }, { once: true });
  };
  watchRatio();
})();
