// The page: every text, limit, message, number and drawing comes from the
// program's C++ (the module above); this script only moves them between the
// module and the page.
'use strict';
(function () {
  const $ = (id) => document.getElementById(id);
  const fields = [$('load'), $('total'), $('point')];
  const canvas = $('chart');
  let module = null;
  let texts = null;
  let computeCommand = null;
  let drawCommand = null;
  let resetCommand = null;
  const formColour = getComputedStyle(document.body).backgroundColor;

  // The decimal separator of the browser's language, as the desktop takes its locale's.
  function separator() {
    const parts = new Intl.NumberFormat(navigator.language || 'de').formatToParts(1.5);
    const decimal = parts.find((p) => p.type === 'decimal');
    return decimal && decimal.value.length === 1 ? decimal.value : '.';
  }

  function colour(bgr) {
    const r = bgr & 0xff, g = (bgr >> 8) & 0xff, b = (bgr >> 16) & 0xff;
    return `rgb(${r},${g},${b})`;
  }

  // Plays the chart's operations back for the device's pixels. Runs of lines
  // with one pen become one path, stroked once.
  function paint() {
    const box = canvas.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(0, Math.round(box.width)), height = Math.max(0, Math.round(box.height));
    const deviceWidth = Math.round(width * ratio), deviceHeight = Math.round(height * ratio);
    if (canvas.width !== deviceWidth || canvas.height !== deviceHeight) {
      canvas.width = deviceWidth;
      canvas.height = deviceHeight;
    }
    const ctx = canvas.getContext('2d');
    ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
    ctx.fillStyle = formColour;
    ctx.fillRect(0, 0, width, height);
    if (!module || width < 1 || height < 1)
      return;
    const drawing = JSON.parse(drawCommand(width, height, fields[2].value));
    let brush = '#fff', pen = '#000', penWidth = 1, open = false;
    const flush = () => {
      if (open)
        ctx.stroke();
      open = false;
    };
    ctx.font = '13px "DejaVu Sans", Verdana, sans-serif';
    ctx.textBaseline = 'top';
    for (const op of drawing.ops) {
      if (op[0] !== 'l')
        flush();
      switch (op[0]) {
      case 'b': brush = colour(op[1]); break;
      case 'p': pen = colour(op[1]); break;
      case 'w': penWidth = op[1]; break;
      case 'r':
        ctx.fillStyle = brush;
        ctx.fillRect(op[1], op[2], op[3] - op[1], op[4] - op[2]);
        break;
      case 'l': {
        if (!open) {
          ctx.strokeStyle = pen;
          ctx.lineWidth = penWidth;
          ctx.beginPath();
          open = true;
        }
        // Pixel centres, as the desktop's 1-pixel lines fall on them.
        const shift = penWidth % 2 === 1 ? 0.5 : 0;
        ctx.moveTo(op[1] + shift, op[2] + shift);
        ctx.lineTo(op[3] + shift, op[4] + shift);
        break;
      }
      case 't': {
        const metrics = ctx.measureText(op[3]);
        ctx.fillStyle = brush;
        ctx.fillRect(op[1], op[2], Math.ceil(metrics.width), 16);
        ctx.fillStyle = '#000';
        ctx.fillText(op[3], op[1], op[2] + 1);
        break;
      }
      }
    }
    flush();
    if (drawing.error !== undefined)
      showError(drawing.report);
  }

  function describe(result) {
    $('chart-description').textContent = result.description;
    canvas.setAttribute('aria-label', `${texts.chartName}. ${result.description}`);
  }

  // The address carries the values in use: a copied link opens the same chart.
  function showInAddress() {
    history.replaceState(null, '', `#${fields.map((f) => encodeURIComponent(f.value)).join(',')}`);
  }

  // "Rechnen": as the window does it.
  function compute() {
    const result = JSON.parse(computeCommand(fields[0].value, fields[1].value, fields[2].value,
                                             separator().charCodeAt(0), 0));
    if (result.error !== undefined) {
      result.takenTexts.forEach((text, i) => { fields[i].value = text; });
      showError(result.report);
      return;
    }
    result.fieldTexts.forEach((text, i) => { fields[i].value = text; });
    $('result').value = result.halfLifeText;
    describe(result);
    paint();
    showInAddress();
  }

  function showError(report) {
    $('error-text').textContent = report;
    const dialog = $('error-dialog');
    dialog.showModal();
    $('error-ok').focus();
  }

  // The state after loading: the form's defaults and their chart, as a restarted program would show.
  function restart() {
    resetCommand();
    texts.defaults.forEach((text, i) => { fields[i].value = text; });
    compute();
  }

  function start(m) {
    module = m;
    computeCommand = m.cwrap('velkora_compute', 'string', ['string', 'string', 'string', 'number', 'number']);
    drawCommand = m.cwrap('velkora_draw', 'string', ['number', 'number', 'string']);
    resetCommand = m.cwrap('velkora_reset', null, []);
    texts = JSON.parse(m.ccall('velkora_form_texts', 'string', [], []));
    document.title = texts.title;
    $('title').textContent = texts.title;
    $('chain').textContent = texts.chain;
    ['load-caption', 'total-caption', 'point-caption'].forEach((id, i) => { $(id).textContent = texts.captions[i]; });
    $('compute').textContent = texts.button;
    $('result-caption').textContent = texts.halfLifeCaption;
    // A case handed out as a link, velkora.html#15,45,30.
    const fromAddress = location.hash ? decodeURIComponent(location.hash.slice(1)).split(',') : [];
    // As the window starts: the defaults and their chart.
    texts.defaults.forEach((text, i) => { fields[i].value = text; });
    compute();
    // Then the link's texts as if typed, and "Rechnen".
    if (fromAddress.length === 3) {
      fromAddress.forEach((text, i) => { fields[i].value = text; });
      compute();
    }
    performance.mark('velkora-first-chart');
    document.body.dataset.ready = 'true';
  }

  // Digits only, as the window's fields take them from the keyboard; pasted text passes, as there.
  for (const field of fields)
    field.addEventListener('beforeinput', (event) => {
      if (event.inputType === 'insertText' && event.data && /[^0-9]/.test(event.data))
        event.preventDefault();
    });
  $('compute').addEventListener('click', compute);
  $('error-ok').addEventListener('click', () => $('error-dialog').close());
  $('error-abort').addEventListener('click', () => {
    $('error-dialog').close();
    restart();
  });
  new ResizeObserver(() => paint()).observe($('chart-box'));
  window.matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener('change', paint);

  createVelkora().then(start);
})();
