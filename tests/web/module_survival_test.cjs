// The page's module survives what it is given: a 20 MB text, a 2-million-
// row logger file and a 1.3-million-character line are each read (or
// refused with a message), and the form still computes, the recorder still
// records and a table is still fitted. A trap in a call (the module's memory
// gone wrong) says so, starts a fresh module, and keeps the form, the
// recording and the stored text; one in the measurement's module starts a
// fresh one of those and keeps the recording going.
//   node module_survival_test.cjs VELKORA.HTML MEASUREMENTS_DIR OUTPUT_DIR
'use strict';
const { checker, runParts, pageAtClock, classClockStart, enterCount, storedCounts } = require('./chromium.cjs');
const { loggerLog } = require('./logger_log.cjs');
const fs = require('fs');
const path = require('path');

const [pagePath, measurements, outDir] = process.argv.slice(2);
const pageUrl = `file://${path.resolve(pagePath)}`;
fs.mkdirSync(outDir, { recursive: true });
const tally = checker();
const { check } = tally;
const clockStart = classClockStart;
const handTable = () => fs.readFileSync(path.join(measurements, 'hand_from_zero_de.csv'), 'utf8');

// Each part in a context of its own: a recording one part leaves running would come back in the next.
async function openPage(browser) {
  const page = await pageAtClock(await browser.createBrowserContext(), clockStart, () => {
    // Every instance of the module the page starts, for the test to break one;
    // a fresh one starts when the test lets it (window.__letStart).
    // The same for the measurement's module (window.__labInstances, __letLabStart).
    const watch = (name, instances, letStart) => {
      window[instances] = [];
      let made = null;
      Object.defineProperty(window, name, {
        configurable: true,
        get() { return made; },
        set(create) {
          made = (...args) => (window[instances].length === 0 ? Promise.resolve()
            : new Promise((resolve) => { window[letStart] = resolve; }))
            .then(() => create(...args)).then((m) => { window[instances].push(m); return m; });
        },
      });
    };
    watch('createVelkora', '__instances', '__letStart');
    watch('createVelkoraLab', '__labInstances', '__letLabStart');
  });
  await page.setViewport({ width: 1280, height: 900 });
  await page.goto(pageUrl);
  await page.waitForFunction(() => document.body.dataset.ready === 'true' && document.body.dataset.recorder === 'ready');
  return page;
}

async function finished(page, timeout = 120000) {
  await page.waitForFunction(() => ['refused', 'done', 'failed'].includes(document.body.dataset.fit), { timeout });
  return page.evaluate(() => ({ state: document.body.dataset.fit,
                                said: (document.getElementById('read-error').hidden ? ''
                                  : document.getElementById('read-error').textContent).slice(0, 300) }));
}
async function openFile(page, file) {
  await page.evaluate(() => { document.body.dataset.fit = ''; });
  await (await page.$('#open-file')).uploadFile(file);
}
async function paste(page, text) {
  await page.evaluate(() => { document.body.dataset.fit = ''; });
  await page.$eval('#paste', (t, v) => { t.value = v; }, text);
  await page.click('#paste-read');
}
async function computes(page, load) {
  await page.$eval('#load', (input, v) => { input.value = v; }, String(load));
  await page.click('#compute');
  return page.$eval('#result', (o) => o.value);
}
const record = (page, k, value) => enterCount(page, clockStart, k, value);

async function hugeInputs(browser) {
  const page = await openPage(browser);
  // 20 MB of a table whose second line is no measurement.
  const big = path.join(outDir, 'twenty-megabytes.csv');
  fs.writeFileSync(big, `Zeit (min);Impulse\n${'x'.repeat(20 * 1000 * 1000)};5\n`);
  await openFile(page, big);
  const twenty = await finished(page);
  check(twenty.state === 'refused' && /twenty-megabytes.csv:2:/.test(twenty.said), `a 20 MB text is refused at its line: ${JSON.stringify(twenty)}`);
  fs.unlinkSync(big);
  // Two million one-second rows, fitted.
  const log = path.join(outDir, 'logger-2000000.csv');
  fs.writeFileSync(log, loggerLog(2000000));
  await openFile(page, log);
  const rows = await finished(page, 240000);
  const merged = await page.$eval('#fit-plain', (d) => d.textContent);
  check(rows.state === 'done' && /2000000 Zeilen/.test(merged), `two million rows are fitted: ${rows.state} ${merged.slice(-160)}`);
  fs.unlinkSync(log);
  // One line of 1.3 million characters.
  await paste(page, `t;Impulse\n${'1'.repeat(1300000)};5\n`);
  const line = await finished(page);
  check(line.state === 'refused', `a 1.3 M-character line is refused: ${JSON.stringify(line)}`);
  // And everything works as before.
  check(/min$/.test(await computes(page, 20)), 'the form computes after them');
  await page.type('#rec-name', 'Nach den großen Dateien');
  await page.click('#rec-start');
  await record(page, 0, 412);
  check((await storedCounts(page)).includes('412'), 'the recorder records after them');
  await page.click('#rec-show-page');
  await paste(page, handTable());
  check((await finished(page)).state === 'done', 'a table is fitted after them');
  const restarts = await page.evaluate(() => document.body.dataset.moduleRestarts);
  check(restarts === undefined, `no input needed a fresh module: ${restarts}`);
  check(page.problems.length === 0, `huge inputs: no console error: ${page.problems.join('; ')}`);
  await page.browserContext().close();
}

async function trapInACall(browser) {
  const page = await openPage(browser);
  await page.type('#rec-name', 'Vor dem Ausfall');
  await page.click('#rec-start');
  await record(page, 0, 388);
  await record(page, 1, 377);
  await page.click('#rec-show-page');
  await page.$eval('#paste', (t, v) => { t.value = v; }, handTable());
  // The next computation traps, as a module whose memory went wrong does.
  await page.$eval('#load', (input) => { input.value = '25'; });
  await page.evaluate(() => {
    const m = window.__instances[window.__instances.length - 1];
    m._velkora_compute = () => { throw new WebAssembly.RuntimeError('memory access out of bounds'); };
  });
  await page.click('#compute');
  // While the fresh one starts, what calls the module does nothing and reports no error: a key in a
  // field (its check is the module's) and the recorder's clock.
  await page.waitForFunction(() => typeof window.__letStart === 'function' &&
                             /ausgefallen/.test(document.getElementById('module-notice').textContent));
  await page.focus('#point');
  await page.keyboard.press('End');
  await page.keyboard.type('5');
  await page.evaluate(() => window.__letStart());
  await page.waitForFunction(() => document.body.dataset.moduleRestarts === '1' &&
                             window.__instances.length === 2 && /neu gestartet\./.test(document.getElementById('module-notice').textContent));
  const after = await page.evaluate(() => ({
    notice: document.getElementById('module-notice').textContent,
    shown: !document.getElementById('module-notice').hidden,
    load: document.getElementById('load').value,
    result: document.getElementById('result').value,
    paste: document.getElementById('paste').value.length,
  }));
  check(after.shown && /^Das Rechenwerk der Seite ist neu gestartet\./.test(after.notice),
        `the trap is told and the module is back: ${after.notice}`);
  check(after.load === '25' && /min$/.test(after.result), `the form is kept and computed by the fresh module: ${JSON.stringify(after)}`);
  check(after.paste > 100, 'the pasted text is kept');
  await page.click('#module-notice');
  check(await page.$eval('#module-notice', (n) => n.hidden), 'the notice goes when clicked');
  check((await storedCounts(page)).some((c) => c === '388 377'), `the recording is kept: ${await storedCounts(page)}`);
  await page.click('#rec-show-screen');
  await record(page, 2, 366);
  check((await storedCounts(page)).some((c) => c === '388 377 366'), 'the recorder goes on with the fresh module');
  await page.click('#rec-show-page');
  await page.evaluate(() => { document.body.dataset.fit = ''; });
  await page.click('#paste-read');
  check((await finished(page)).state === 'done', 'the pasted table is fitted with the fresh module');
  // The trap's own error is the only one the console saw.
  const others = page.problems.filter((p) => !/memory access out of bounds/.test(p));
  check(others.length === 0, `a trap in a call: no other console error: ${others.join('; ')}`);
  await page.browserContext().close();
}

// A trap in the measurement's module: the recorder's entry fails and says so,
// a fresh measurement's module takes over, the recording goes on with every
// count, and the page's own module was never touched.
async function trapInTheMeasurement(browser) {
  const page = await openPage(browser);
  await page.type('#rec-name', 'Vor dem Ausfall der Messung');
  await page.click('#rec-start');
  await record(page, 0, 401);
  await page.evaluate(() => {
    const m = window.__labInstances[window.__labInstances.length - 1];
    m._velkora_recording_enter = () => { throw new WebAssembly.RuntimeError('memory access out of bounds'); };
  });
  await page.evaluate((t) => { window.__clockMs = t; }, clockStart + (2 * 60 + 3) * 1000);
  await page.waitForFunction(() => document.body.dataset.asked === '1', { polling: 100 });
  await page.type('#rec-entry', '399');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => typeof window.__letLabStart === 'function' &&
                             /ausgefallen/.test(document.getElementById('module-notice').textContent));
  check((await storedCounts(page)).some((c) => c === '401'), `the stored count stays: ${await storedCounts(page)}`);
  await page.evaluate(() => window.__letLabStart());
  await page.waitForFunction(() => window.__labInstances.length === 2 &&
                             /neu gestartet\./.test(document.getElementById('module-notice').textContent));
  await record(page, 1, 399);
  check((await storedCounts(page)).some((c) => c === '401 399'), `the recorder goes on with the fresh measurement's module: ${await storedCounts(page)}`);
  await page.click('#rec-show-page');
  check(/min$/.test(await computes(page, 30)), 'the form still computes');
  const instances = await page.evaluate(() => window.__instances.length);
  check(instances === 1, `the page's own module was not started again: ${instances}`);
  const others = page.problems.filter((p) => !/memory access out of bounds/.test(p));
  check(others.length === 0, `a trap in the measurement: no other console error: ${others.join('; ')}`);
  await page.browserContext().close();
}

runParts('module survival', tally, [['hugeInputs', hugeInputs], ['trapInACall', trapInACall],
                                    ['trapInTheMeasurement', trapInTheMeasurement]]);
