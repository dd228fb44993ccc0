// The page in Debian's Chromium, headless, opened from file:// as a teacher
// opens it: no request leaves it, nothing goes to the console as an error,
// and it does what the window does.
//   node page_test.cjs VELKORA.HTML VELKORA-SIM OUTPUT-FOLDER
'use strict';
const { launchChromium, watchForProblems, checker, germanSim } = require('./chromium.cjs');
const { readPng } = require('./png.cjs');
const { spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');

const [pagePath, simPath, outDir] = process.argv.slice(2);
const pageUrl = 'file://' + path.resolve(pagePath);
fs.mkdirSync(outDir, { recursive: true });

const tally = checker();
const { check } = tally;

// velkora-sim's summary of three texts: the values used and the half-life text; or its error.
function simulate(texts) {
  const r = spawnSync(simPath, ['--', ...texts], { env: germanSim, encoding: 'utf8' });
  if (r.status !== 0)
    return { error: r.stderr.split('\n')[0].replace(/^velkora-sim: /, '') };
  const lines = r.stdout.split('\n');
  return { fields: lines.slice(0, 3).map((l) => l.replace(/^.*: /, '')), halfLife: lines[3].replace(/^.*: /, '') };
}

async function openPage(browser, { language = 'de-CH', url = pageUrl, width = 1280, height = 800, ratio = 1 } = {}) {
  const page = await browser.newPage();
  const problems = [];
  watchForProblems(page, problems);
  await page.evaluateOnNewDocument((lang) => {
    Object.defineProperty(navigator, 'language', { get: () => lang });
    Object.defineProperty(navigator, 'languages', { get: () => [lang] });
  }, language);
  await page.setViewport({ width, height, deviceScaleFactor: ratio });
  await page.goto(url);
  await page.waitForFunction(() => document.body.dataset.ready === 'true');
  page.problems = problems;
  return page;
}

const fieldValues = (page) => page.$$eval('#load, #total, #point', (inputs) => inputs.map((i) => i.value));
const resultText = (page) => page.$eval('#result', (o) => o.value);
const dialogOpen = (page) => page.$eval('#error-dialog', (d) => d.open);

// Blue pixels of the curve on the canvas.
const bluePixels = (page) => page.$eval('#chart', (canvas) => {
  const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  let n = 0;
  for (let i = 0; i < data.length; i += 4)
    if (data[i + 2] > 180 && data[i] < 90 && data[i + 1] < 90)
      ++n;
  return n;
});

// velkora-sim's picture of a case at a size: --png, --halflife-png, --map-png
// (and --svg, --map-svg for the texts' places).
function simFile(option, size, texts, suffix) {
  const file = path.join(outDir, `sim${option}-${size.width}x${size.height}-${texts.join('_')}.${suffix}`);
  const r = spawnSync(simPath, [option, file, '--size', `${size.width}x${size.height}`, '--', ...texts],
                      { env: germanSim, encoding: 'utf8' });
  if (r.status !== 0)
    throw new Error(`velkora-sim ${option}: ${r.stderr}`);
  return file;
}

// A canvas as the page drew it: its size in CSS pixels, its device pixels,
// and the cells its texts went into.
async function canvasPicture(page, selector) {
  // What the page has left for the next frame is drawn once a frame has passed.
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  const shot = await page.$eval(selector, (c) => ({
    css: { width: parseInt(c.style.width, 10), height: parseInt(c.style.height, 10) },
    scale: Number(c.dataset.scale),
    png: c.toDataURL('image/png'), cells: JSON.parse(c.dataset.textCells || '[]'),
  }));
  return { ...shot, ...readPng(Buffer.from(shot.png.split(',')[1], 'base64')) };
}

// Every pixel that is not text, where a text is its cell and 2 pixels around
// it (the glyphs of two fonts differ in their extent, not in their place).
function outsideTexts(picture, visit) {
  const { width, height, cells } = picture;
  const text = new Uint8Array(width * height);
  for (const [x, y, w, h] of cells)
    for (let j = Math.max(0, y - 2); j < Math.min(height, y + h + 2); ++j)
      text.fill(1, Math.max(0, x - 2) + j * width, Math.max(0, Math.min(width, x + w + 2)) + j * width);
  let count = 0;
  for (let i = 0; i < width * height; ++i)
    if (!text[i]) {
      ++count;
      visit(i);
    }
  return count;
}

function samePixelsAsSim(picture, sim, what) {
  if (picture.width !== sim.width || picture.height !== sim.height)
    return check(false, `${what}: ${picture.width}x${picture.height} against velkora-sim's ${sim.width}x${sim.height}`);
  let differing = 0, first = null;
  const compared = outsideTexts(picture, (i) => {
    for (let c = 0; c < 3; ++c)
      if (picture.rgba[4 * i + c] !== sim.rgba[4 * i + c]) {
        if (!first)
          first = `(${i % sim.width}, ${Math.floor(i / sim.width)})`;
        ++differing;
        return;
      }
  });
  check(differing === 0, `${what}: ${differing} of ${compared} pixels outside the texts differ, the first at ${first}`);
  if (differing > 0)
    fs.writeFileSync(path.join(outDir, `differing-${what.replace(/[^a-z0-9]+/gi, '_')}.json`),
                     JSON.stringify({ page: picture.png }));
  check(compared > 0.8 * sim.width * sim.height, `${what}: only ${compared} pixels lie outside the texts`);
}

// The texts stand where velkora-sim's SVG puts them.
function textsWhereSimPutsThem(picture, svgFile, what) {
  const sim = [...fs.readFileSync(svgFile, 'utf8').matchAll(/<text x="(-?\d+)" y="(-?\d+)"/g)].map((m) => `${m[1]},${m[2]}`);
  const page = picture.cells.map(([x, y]) => `${x},${y}`);
  check(JSON.stringify(page) === JSON.stringify(sim), `${what}: texts at ${page.join(' ')} against ${sim.join(' ')}`);
}

const colourKey = (rgba, i) => (rgba[4 * i] << 16) | (rgba[4 * i + 1] << 8) | rgba[4 * i + 2];

async function typeInto(page, selector, text) {
  await page.click(selector, { clickCount: 3 });
  await page.keyboard.press('Backspace');
  await page.keyboard.type(text);
}

// The address once the page has shown the values in it (in the frame after a click's chart),
// or as it stands after five seconds without them.
async function addressShowing(page, hash) {
  await page.waitForFunction((h) => decodeURIComponent(location.hash) === h, { timeout: 5000 }, hash).catch(() => {});
  return decodeURIComponent(new URL(page.url()).hash);
}

// A text put in as a paste puts it: whatever it holds.
const paste = (page, selector, text) => page.$eval(selector, (input, t) => {
  input.value = t;
  input.dispatchEvent(new Event('input', { bubbles: true }));
}, text);

async function main() {
  const browser = await launchChromium();
  const pages = [];
  try {
    // The default chart and its half-life, with the separator of the language.
    // The page speaks the browser's language; the separator is the language's, or the browser's where it speaks the same.
    for (const [language, expected] of [['en-US', '55.7 min'], ['de-DE', '55,7 min'], ['de-CH', '55.7 min'],
                                         ['fr-FR', '55,7 min']]) {
      const page = await openPage(browser, { language });
      pages.push(page);
      check(await resultText(page) === expected, `${language}: result ${await resultText(page)}, not ${expected}`);
      check(await bluePixels(page) > 200, `${language}: no curve on the chart`);
      check(JSON.stringify(await fieldValues(page)) === '["15","45","30"]', `${language}: default fields`);
      const background = await page.$eval('body', (b) => getComputedStyle(b).backgroundColor);
      check(background === 'rgb(207, 217, 204)', `${language}: the form's colour is ${background}`);
      await page.screenshot({ path: path.join(outDir, `defaults-${language}.png`) });
    }

    // Typing and "Rechnen": the written-back values and the result, as velkora-sim gives them.
    const page = await openPage(browser);
    pages.push(page);
    for (const texts of [['45', '180', '120'], ['1', '10', '9'], ['99', '200', '300'], ['0', '0', '0'],
                         ['20', '60', '40'], ['000000015', '45', '12'], ['0000000015', '30', '20']]) {
      for (const [i, selector] of ['#load', '#total', '#point'].entries())
        await typeInto(page, selector, texts[i]);
      await page.click('#compute');
      const expected = simulate(texts);
      const got = await fieldValues(page);
      check(JSON.stringify(got) === JSON.stringify(expected.fields),
            `${texts}: fields ${got} against ${expected.fields}`);
      check(await resultText(page) === expected.halfLife, `${texts}: result ${await resultText(page)} against ${expected.halfLife}`);
      const address = await addressShowing(page, `#${expected.fields.join(',')}`);
      check(address === `#${expected.fields.join(',')}`, `${texts}: address ${address}`);
    }
    await page.screenshot({ path: path.join(outDir, 'computed.png') });

    // Letters typed into a field do not arrive; the field asks for the number keyboard.
    await typeInto(page, '#load', '1a2');
    check((await fieldValues(page))[0] === '12', `typed letters arrived: ${(await fieldValues(page))[0]}`);
    check(await page.$eval('#point', (i) => i.inputMode) === 'numeric', 'no numeric keyboard');

    // A text that is not a whole number: the window's report, then OK, Esc and Abort.
    const report = (message) =>
      `${message}${message.endsWith('.') ? '' : '.'}\n\nPress OK to ignore and risk data corruption.\nPress Abort to kill the program.`;
    for (const way of ['ok', 'escape', 'abort']) {
      await typeInto(page, '#load', '20');
      await paste(page, '#total', 'vier');
      await page.click('#compute');
      check(await dialogOpen(page), `${way}: no dialog`);
      const expected = report(simulate(['20', 'vier', '30']).error);
      check(await page.$eval('#error-text', (p) => p.textContent) === expected, `${way}: dialog text`);
      check(await page.evaluate(() => document.activeElement.id) === 'error-ok', `${way}: OK is not the default`);
      const buttons = await page.$$eval('#error-dialog button', (all) => all.map((b) => b.textContent));
      check(JSON.stringify(buttons) === '["OK","Abort"]', `${way}: the dialog's buttons ${buttons}`);
      if (way === 'ok')
        await page.keyboard.press('Enter');
      else if (way === 'escape')
        await page.keyboard.press('Escape');
      else
        await page.click('#error-abort');
      check(!(await dialogOpen(page)), `${way}: the dialog stays`);
      const fields = await fieldValues(page);
      if (way === 'abort') {
        check(JSON.stringify(fields) === '["15","45","30"]', `abort: fields ${fields}`);
        check(await resultText(page) === '55.7 min', `abort: result ${await resultText(page)}`);
      } else {
        check(fields[1] === 'vier', `${way}: the text went`);
      }
    }
    if (tally.failures === 0)
      await page.screenshot({ path: path.join(outDir, 'after-abort.png') });

    // Esc outside the dialog does nothing.
    await page.keyboard.press('Escape');
    check(JSON.stringify(await fieldValues(page)) === '["15","45","30"]', 'Esc changed the form');

    // The keyboard alone: Tab through the fields to the button, Enter and Space on it.
    // Sequential focus starts from the last click: on the title, which takes no focus.
    await page.click('#title');
    await page.keyboard.press('Tab');
    check(await page.evaluate(() => document.activeElement.id) === 'load', 'Tab does not begin at the first field');
    await page.keyboard.type('45');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    check(await page.evaluate(() => document.activeElement.id) === 'compute', 'Tab does not reach the button');
    await page.keyboard.press('Enter');
    check((await fieldValues(page))[0] === '45', `Enter on the button: ${(await fieldValues(page))[0]}`);
    check(await resultText(page) === simulate(['1545', '45', '30']).halfLife, 'Enter on the button computed nothing');
    await page.keyboard.press('Space');
    check(!(await dialogOpen(page)), 'Space on the button');

    // A link with a case, limited and failing texts as typed ones.
    for (const [hash, texts] of [['#45,180,120', ['45', '180', '120']], ['#100,45,30', ['100', '45', '30']]]) {
      const linked = await openPage(browser, { url: pageUrl + hash });
      pages.push(linked);
      const expected = simulate(texts);
      check(JSON.stringify(await fieldValues(linked)) === JSON.stringify(expected.fields), `${hash}: fields`);
      check(await resultText(linked) === expected.halfLife, `${hash}: result`);
    }
    const failing = await openPage(browser, { url: pageUrl + '#abc,45,30' });
    pages.push(failing);
    check(await dialogOpen(failing), '#abc,45,30: no dialog');

    // Sizes from a wall screen to a phone: nothing sideways, the chart and the controls apart.
    for (const [width, height] of [[1920, 1080], [1024, 768], [360, 640]]) {
      const sized = await openPage(browser, { width, height });
      pages.push(sized);
      const layout = await sized.evaluate(() => {
        const a = document.getElementById('chart-box').getBoundingClientRect();
        const b = document.getElementById('controls').getBoundingClientRect();
        const apart = a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
        return { apart, sideways: document.documentElement.scrollWidth > window.innerWidth };
      });
      check(layout.apart, `${width}x${height}: chart and controls overlap`);
      check(!layout.sideways, `${width}x${height}: sideways scrolling`);
      check(await bluePixels(sized) > 100, `${width}x${height}: no curve`);
      await sized.screenshot({ path: path.join(outDir, `size-${width}x${height}.png`), fullPage: true });
    }

    // The pictures at ratio 1: every pixel but the texts' as velkora-sim draws
    // it, and the texts where it puts them; the chart, the half-life over
    // time and the map, at three sizes where each is laid out at its own
    // size (no smaller than the chart's least room, no larger than its most).
    const cases = [[[1280, 800], ['15', '45', '30']], [[768, 1024], ['45', '150', '120']], [[1440, 900], ['3', '10', '5']]];
    for (const [[width, height], texts] of cases) {
      const sized = await openPage(browser, { width, height, url: `${pageUrl}#${texts.join(',')}` });
      pages.push(sized);
      await sized.waitForFunction(() => document.body.dataset.map === 'ready', { timeout: 60000 });
      const chart = await canvasPicture(sized, '#chart');
      const what = `${width}x${height}, ${texts}`;
      for (const selector of ['#chart', '#halflife', '#map'])
        check((await canvasPicture(sized, selector)).scale === 1, `${what}: ${selector} is not laid out at its own size`);
      samePixelsAsSim(chart, readPng(simFile('--png', chart.css, texts, 'png')), `${what}: the chart`);
      textsWhereSimPutsThem(chart, simFile('--svg', chart.css, texts, 'svg'), `${what}: the chart`);
      const halfLife = await canvasPicture(sized, '#halflife');
      samePixelsAsSim(halfLife, readPng(simFile('--halflife-png', halfLife.css, texts, 'png')), `${what}: the half-life`);
      const map = await canvasPicture(sized, '#map');
      const mapTexts = [texts[0], '180', texts[2]];
      samePixelsAsSim(map, readPng(simFile('--map-png', map.css, mapTexts, 'png')), `${what}: the map`);
      textsWhereSimPutsThem(map, simFile('--map-svg', map.css, mapTexts, 'svg'), `${what}: the map`);
    }

    // At ratios 1.5, 2 and 3 the charts are drawn for the device's pixels:
    // as many as the ratio gives, and in the colours of the chart alone, with
    // none blended from two, as an enlarged or smoothed picture would have.
    for (const ratio of [1.5, 2, 3]) {
      const sharp = await openPage(browser, { width: 1024, height: 768, ratio });
      pages.push(sharp);
      for (const [selector, option] of [['#chart', '--png'], ['#halflife', '--halflife-png']]) {
        const picture = await canvasPicture(sharp, selector);
        const what = `ratio ${ratio}, ${selector}`;
        check(Math.abs(picture.width - picture.css.width * ratio) <= 0.5 &&
              Math.abs(picture.height - picture.css.height * ratio) <= 0.5,
              `${what}: ${picture.width}x${picture.height} device pixels for ${picture.css.width}x${picture.css.height}`);
        const reference = readPng(simFile(option, picture.css, ['15', '45', '30'], 'png'));
        const palette = new Set();
        outsideTexts({ ...reference, cells: [] }, (i) => palette.add(colourKey(reference.rgba, i)));
        const foreign = new Set();
        outsideTexts(picture, (i) => {
          if (!palette.has(colourKey(picture.rgba, i)))
            foreign.add(colourKey(picture.rgba, i).toString(16));
        });
        check(foreign.size === 0, `${what}: colours not in the chart: ${[...foreign].slice(0, 8).join(' ')}`);
      }
      await sharp.screenshot({ path: path.join(outDir, `ratio-${ratio}.png`) });
    }

    // The map: every cell of velkora-sim --map-csv in its data, its cells
    // shown under the pointer, chosen by a click and by the keys.
    const mapped = await openPage(browser, { width: 1280, height: 800 });
    pages.push(mapped);
    await mapped.waitForFunction(() => document.body.dataset.map === 'ready', { timeout: 60000 });
    check(await mapped.$eval('#map-progress', (s) => s.hidden), 'the progress stays after the map is done');
    const csv = await mapped.evaluate(() => fetch(document.getElementById('map-csv').href).then((r) => r.text()));
    const simCsv = fs.readFileSync(simFile('--map-csv', { width: 1000, height: 600 }, ['15', '180', '30'], 'csv'), 'utf8');
    check(csv === simCsv, `the map's CSV differs from velkora-sim's (${csv.length} against ${simCsv.length} bytes)`);
    check(csv.split('\n').length === 45 * 181 + 2, `the map's CSV has ${csv.split('\n').length} lines`);
    check(await mapped.evaluate(() => document.body.dataset.mapSimd) === 'true', 'the map is computed in SIMD lanes');
    // A browser without WebAssembly's SIMD: the page's own module computes the same map in the workers.
    const scalar = await browser.newPage();
    await scalar.evaluateOnNewDocument(() => {
      const validate = WebAssembly.validate;
      WebAssembly.validate = (bytes) => !new Uint8Array(bytes).includes(0xfd) && validate(bytes); // no SIMD opcode
    });
    await scalar.goto(pageUrl);
    await scalar.waitForFunction(() => ['ready', 'failed'].includes(document.body.dataset.map), { timeout: 120000 });
    const scalarMap = await scalar.evaluate(async () => ({
      simd: document.body.dataset.mapSimd, state: document.body.dataset.map,
      csv: await fetch(document.getElementById('map-csv').href).then((r) => r.text()) }));
    check(scalarMap.state === 'ready' && scalarMap.simd === 'false' && scalarMap.csv === simCsv,
          `without SIMD the map is velkora-sim's too: ${scalarMap.state}, SIMD ${scalarMap.simd}, ` +
          `${scalarMap.csv.length} against ${simCsv.length} bytes`);
    await scalar.close();
    await mapped.bringToFront();
    const cellText = () => mapped.$eval('#map-cell', (o) => o.value);
    const cellOf = (text) => {
      const m = /^Beladungszeit (\d+) min, (\d+) min nach Beladung: Halbwertszeit (.+)$/.exec(text);
      return m ? { load: m[1], minute: m[2], halfLife: m[3] } : null;
    };
    const mapBox = await mapped.$eval('#map', (c) => { c.scrollIntoView(); const b = c.getBoundingClientRect(); return { x: b.x, y: b.y, width: b.width, height: b.height }; });
    await mapped.mouse.move(mapBox.x + mapBox.width * 0.4, mapBox.y + mapBox.height * 0.45);
    const hovered = cellOf(await cellText());
    check(hovered !== null, `hovering the map shows ${await cellText()}`);
    if (hovered) {
      check(hovered.halfLife === simulate([hovered.load, '180', hovered.minute]).halfLife,
            `the hovered cell ${hovered.load}/${hovered.minute}: ${hovered.halfLife}`);
      check(JSON.stringify(await fieldValues(mapped)) === '["15","45","30"]', 'hovering changed the form');
      await mapped.mouse.click(mapBox.x + mapBox.width * 0.4, mapBox.y + mapBox.height * 0.45);
      const chosen = [hovered.load, '180', hovered.minute];
      check(JSON.stringify(await fieldValues(mapped)) === JSON.stringify(chosen), `a click on the map: ${await fieldValues(mapped)}`);
      check(await resultText(mapped) === simulate(chosen).halfLife, 'a click on the map: the result');
      const address = await addressShowing(mapped, `#${chosen.join(',')}`);
      check(address === `#${chosen.join(',')}`, `a click on the map: ${address}`);
      // By the keys: Tab from the button reaches the map; the arrows move, Enter chooses.
      await mapped.click('#compute');
      await mapped.keyboard.press('Tab');
      check(await mapped.evaluate(() => document.activeElement.id) === 'map', 'Tab from the button does not reach the map');
      await mapped.keyboard.press('ArrowUp');
      await mapped.keyboard.press('ArrowRight');
      const moved = cellOf(await cellText());
      const expected = [String(Number(hovered.load) + 1), '180', String(Number(hovered.minute) + 1)];
      check(moved && moved.load === expected[0] && moved.minute === expected[2], `the arrows: ${await cellText()}`);
      await mapped.keyboard.press('Enter');
      check(JSON.stringify(await fieldValues(mapped)) === JSON.stringify(expected), `Enter on the map: ${await fieldValues(mapped)}`);
      check(await resultText(mapped) === simulate(expected).halfLife, 'Enter on the map: the result');
      // End and Home go to the ends of the chosen loading time's row, PageDown ten minutes back.
      for (const [key, minute] of [['End', '180'], ['PageDown', '170'], ['Home', '0'], ['ArrowLeft', '0']]) {
        await mapped.keyboard.press(key);
        const at = cellOf(await cellText());
        check(at && at.load === expected[0] && at.minute === minute, `${key} on the map: ${await cellText()}`);
      }
      await mapped.screenshot({ path: path.join(outDir, 'map-chosen.png'), fullPage: true });
    }

    // Accessibility: axe-core finds nothing, on the form and with the dialog open.
    const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
    const audited = await openPage(browser);
    pages.push(audited);
    const audit = async (what) => {
      await audited.evaluate(axeSource);
      const violations = await audited.evaluate(async () =>
        (await axe.run(document)).violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`));
      check(violations.length === 0, `axe-core, ${what}: ${violations.join('; ')}`);
    };
    await audit('the form');
    await paste(audited, '#load', 'x');
    await audited.click('#compute');
    await audit('the error dialog');
    check(await audited.$eval('#chart', (c) => c.getAttribute('aria-label')).then((l) => l.includes('Halbwertszeit')),
          'the chart has no text alternative');
    for (const id of ['load', 'total', 'point'])
      check(await audited.$eval(`label[for=${id}]`, (l) => l.textContent.length > 0), `no label for ${id}`);

    // Printing: one A4 page.
    const pdf = await page.pdf({ format: 'A4', printBackground: true });
    fs.writeFileSync(path.join(outDir, 'print.pdf'), pdf);
    const pageCount = (Buffer.from(pdf).toString('latin1').match(/\/Type\s*\/Page[^s]/g) || []).length;
    check(pageCount === 1, `printing gives ${pageCount} pages`);

    for (const p of pages)
      for (const problem of p.problems)
        check(false, problem);
  } finally {
    await browser.close();
  }
  console.log(tally.failures === 0 ? 'the page: every check passed' : `the page: ${tally.failures} checks failed`);
  process.exit(tally.failures === 0 ? 0 : 1);
}

main().catch((error) => {
  console.log(`FAILED: ${error.stack || error}`);
  process.exit(1);
});
