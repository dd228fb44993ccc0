// The page's measurement section in Debian's Chromium, from file://: files
// pasted, opened and dropped give velkora-sim's reading and fit; a recording
// of 30 entries with a clock the test drives survives a reload and a crashed
// tab, and its export reads back in velkora-sim; a file of several sessions
// offers them and fits the one chosen; the fit goes into the
// simulation as velkora-sim computes it; the lab report is one A4 page; markup
// in a file stays text; axe-core finds nothing; a phone's width holds it all.
//   node measurement_test.cjs VELKORA.HTML VELKORA-SIM MEASUREMENTS-DIR OUTPUT-FOLDER
'use strict';
const { watchForProblems, checker, runParts, pageAtClock, classClockStart, germanSim } = require('./chromium.cjs');
const { loggerLog } = require('./logger_log.cjs');
const { spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');

const [pagePath, simPath, measurements, outDir] = process.argv.slice(2);
const pageUrl = 'file://' + path.resolve(pagePath);
fs.mkdirSync(outDir, { recursive: true });
const tally = checker();
const { check } = tally;

function sim(args) {
  return spawnSync(simPath, args, { env: germanSim, encoding: 'utf8', maxBuffer: 1 << 26 });
}

// The page's clock, driven by the test: Date.now() is what the test last set.
const clockStart = classClockStart;
let clockMs = clockStart;

async function openPage(browser, { width = 1280, height = 900, url = pageUrl } = {}) {
  const page = await browser.newPage();
  page.problems = [];
  watchForProblems(page, page.problems);
  await page.evaluateOnNewDocument((start) => {
    window.__clockMs = start;
    Date.now = () => window.__clockMs;
  }, clockMs);
  await page.setViewport({ width, height, deviceScaleFactor: 1 });
  await page.goto(url);
  await page.waitForFunction(() => document.body.dataset.ready === 'true' && document.body.dataset.recorder === 'ready');
  return page;
}

async function setClock(page, ms) {
  clockMs = ms;
  await page.evaluate((t) => { window.__clockMs = t; }, ms);
}

async function fitted(page) {
  await page.waitForFunction(() => ['done', 'refused', 'failed'].includes(document.body.dataset.fit),
                             { timeout: 120000 });
  return page.evaluate(() => ({
    state: document.body.dataset.fit,
    summary: document.getElementById('fit-summary').textContent,
    reading: [...document.querySelectorAll('#reading-lines li')].map((li) => li.textContent),
    error: document.getElementById('read-error').hidden ? '' : document.getElementById('read-error-text').textContent,
    line: document.getElementById('read-error-line').textContent,
  }));
}

// The summary velkora-sim gives, its first line naming the file as the page names it.
function simSummary(file, args, name) {
  const r = sim(['--fit', file, ...args]);
  return r.status === 0 ? r.stdout.replace(file, name) : r.stderr.split('\n')[0];
}

async function paste(page, text) {
  await page.evaluate(() => { document.body.dataset.fit = ''; });
  await page.$eval('#paste', (t, v) => { t.value = v; }, text);
  await page.click('#paste-read');
}

async function open(page, file) {
  await page.evaluate(() => { document.body.dataset.fit = ''; });
  const input = await page.$('#open-file');
  await input.uploadFile(file);
}

async function drop(page, file) {
  await page.evaluate(() => { document.body.dataset.fit = ''; });
  const bytes = [...fs.readFileSync(file)];
  await page.evaluate((name, data) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(data)], name, { type: 'text/csv' }));
    const section = document.getElementById('measurement');
    section.dispatchEvent(new DragEvent('dragover', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    section.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, path.basename(file), bytes);
}

async function setField(page, id, value) {
  await page.$eval(`#${id}`, (input, v) => { input.value = v; }, value);
}

async function filesInAndFitted(browser) {
  const page = await openPage(browser);
  const table = [
    ['paste', 'hand_from_zero_de.csv', {}],
    ['open', 'excel_windows1252.csv', {}],
    ['drop', 'geigerlog.csv', { 'loading-ended': '2026-03-12 10:30' }],
    ['open', 'radpro.csv', { 'loading-ended': '10:30' }],
    ['drop', 'gmc_data_viewer.csv', { 'loading-ended': '10:30' }],
    ['paste', 'phyphox.csv', {}],
    ['open', 'excel_unicode_text.txt', {}],
    ['drop', 'hand_readings_de.csv', { 'fit-load': '20' }],
    ['paste', 'hand_clock_midnight_de.csv', { 'loading-ended': '23:40' }],
    ['open', 'safecast_bgeigie.log', { 'loading-ended': '18:00' }],
    ['paste', 'spreadsheet_quoted_commas.csv', {}],
    ['drop', 'geigerlog_old.log', { 'loading-ended': '10:34' }],
  ];
  const cliArgs = { 'loading-ended': '--loading-ended', 'fit-load': '--load' };
  for (const [how, name, settings] of table) {
    for (const id of ['loading-ended', 'fit-load'])
      await setField(page, id, settings[id] || '');
    const file = path.join(measurements, name);
    if (how === 'paste')
      await paste(page, fs.readFileSync(file, 'utf8'));
    else if (how === 'open')
      await open(page, file);
    else
      await drop(page, file);
    const shown = await fitted(page);
    const args = Object.entries(settings).flatMap(([id, v]) => [cliArgs[id], v]);
    const pageName = how === 'paste' ? 'eingefügter Text' : name;
    check(shown.state === 'done', `${how} ${name}: fitted (${shown.state}: ${shown.error})`);
    check(shown.summary === simSummary(file, args, pageName),
          `${how} ${name}: the summary of velkora-sim --fit\n  page: ${shown.summary.slice(0, 300)}\n  sim:  ` +
          simSummary(file, args, pageName).slice(0, 300));
    const detection = shown.reading.join(' | ');
    check(/Trennzeichen: \w+, Dezimalzeichen: \w+/.test(detection) && /Spalten: 1? ?\d/.test(detection) &&
          /\d+ Intervalle von/.test(detection), `${how} ${name}: the detection is shown (${detection})`);
  }
  // A text that cannot be read: the reader's line beside it, with the line; nothing fitted.
  await paste(page, 't;N\n1;75\n2;<img src=x onerror="window.__pwned=1">\n3;<script>window.__pwned=2</script>\n');
  const bad = await fitted(page);
  check(bad.state === 'refused' && bad.error.startsWith('eingefügter Text:3: Spalte 2 (N):'),
        `a bad paste names line and column: ${bad.error}`);
  check(bad.line === '2;<img src=x onerror="window.__pwned=1">', `the bad line shown as text: ${bad.line}`);
  // Cells with markup in a file that reads: shown nowhere as HTML.
  await open(page, path.join(measurements, 'markup_in_cells.csv'));
  check((await fitted(page)).state === 'done', 'the file with markup in its cells is fitted');
  check(await page.evaluate(() => window.__pwned === undefined && !document.querySelector('#measurement img')),
        'no markup from a file ran or became an element');
  // Binary and oversized files, and a paste of one row: a clear message, the page goes on.
  const png = path.join(outDir, 'picture.png');
  fs.writeFileSync(png, Buffer.from('89504e470d0a1a0a0000000d49484452', 'hex'));
  await open(page, png);
  check((await fitted(page)).error.startsWith('keine Texttabelle'), 'a picture is no text table');
  await paste(page, 't;N\n1;75\n');
  check(/eine Zeit ergibt kein Intervall/.test((await fitted(page)).error), 'a paste of one row is refused in the page\'s language');
  await page.evaluate((limit) => {
    const input = document.getElementById('open-file');
    const file = new File([new Uint8Array(limit + 1)], 'gross.csv');
    const transfer = new DataTransfer();
    transfer.items.add(file);
    input.files = transfer.files;
    input.dispatchEvent(new Event('change'));
  }, 20 * 1024 * 1024);
  // The page looks at the file's first bytes (a sound recording?) before it refuses it.
  await page.waitForFunction(() => /^Die Datei ist/.test(document.getElementById('read-error-text').textContent));
  const big = await page.$eval('#read-error-text', (p) => p.textContent);
  check(/^Die Datei ist 20\.0 MB groß/.test(big), `a file over 20 MB is refused with its size: ${big}`);

  // "In die Simulation übernehmen": the form gets the fit's texts and computes as velkora-sim does.
  await paste(page, fs.readFileSync(path.join(measurements, 'hand_from_zero_de.csv'), 'utf8'));
  await fitted(page);
  await page.click('#to-simulation');
  const form = await page.evaluate(() => ({
    fields: ['load', 'total', 'point'].map((id) => document.getElementById(id).value),
    result: document.getElementById('result').value,
  }));
  const r = sim(['--', ...form.fields]);
  const simulated = r.stdout.split('\n');
  check(r.status === 0 && form.fields.join(',') === simulated.slice(0, 3).map((l) => l.replace(/^.*: /, '')).join(',') &&
        form.result === simulated[3].replace(/^.*: /, ''),
        `the fit in the simulation: ${form.fields} -> ${form.result}; velkora-sim: ${simulated.slice(0, 4)}`);

  // The lab report, as the browser prints it without being asked through the page: its page and the table's.
  const pdf = await page.pdf({ format: 'A4', printBackground: true });
  const pages = (Buffer.from(pdf).toString('latin1').match(/\/Type\s*\/Page[^s]/g) || []).length;
  fs.writeFileSync(path.join(outDir, 'lab-report.pdf'), pdf);
  check(pages === 2, `the lab report prints on ${pages} A4 pages`);

  // Accessibility with the section open and filled.
  const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
  await page.evaluate(axeSource);
  const violations = await page.evaluate(async () =>
    (await axe.run(document.getElementById('measurement'))).violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`));
  check(violations.length === 0, `axe-core in the section: ${violations.join('; ')}`);
  check(page.problems.length === 0, `no console error and no request: ${page.problems.join('; ')}`);
  // The policy lets the page compile its WebAssembly, and nothing else from text: a string timer is refused.
  const refused = await page.evaluate(() => new Promise((resolve) => {
    document.addEventListener('securitypolicyviolation', (e) => resolve(e.violatedDirective), { once: true });
    setTimeout('window.__evalRan = true', 0); // eslint-disable-line no-implied-eval
    setTimeout(() => resolve(window.__evalRan ? 'ran' : 'nothing'), 200);
  }));
  check(refused === 'script-src', `a string of script is refused by the page's policy (${refused})`);
  // Only the page's own scripts run, by their hashes: a script put into the page is refused, and
  // the policy names no base and no form target.
  const injected = await page.evaluate(() => new Promise((resolve) => {
    document.addEventListener('securitypolicyviolation', (e) => resolve(e.violatedDirective), { once: true });
    const script = document.createElement('script');
    script.textContent = 'window.__injectedRan = true;';
    document.body.append(script);
    setTimeout(() => resolve(window.__injectedRan ? 'ran' : 'nothing'), 200);
  }));
  check(injected === 'script-src-elem', `an inline script put into the page is refused (${injected})`);
  // So do only the page's own styles: a style element put into the page is refused.
  const styled = await page.evaluate(() => new Promise((resolve) => {
    document.addEventListener('securitypolicyviolation', (e) => resolve(e.violatedDirective), { once: true });
    const style = document.createElement('style');
    style.textContent = 'body { background: rgb(255, 0, 0); }';
    document.head.append(style);
    setTimeout(() => resolve(getComputedStyle(document.body).backgroundColor === 'rgb(255, 0, 0)' ? 'applied' : 'nothing'), 200);
  }));
  check(styled === 'style-src-elem', `a style element put into the page is refused (${styled})`);
  const policy = await page.$eval('meta[http-equiv="Content-Security-Policy"]', (m) => m.content);
  check(!/'unsafe-inline'/.test(policy) && /style-src 'sha256-[A-Za-z0-9+/]{43}=';/.test(policy) &&
        /script-src( 'sha256-[A-Za-z0-9+/]{43}=')+ /.test(policy) &&
        /base-uri 'none'/.test(policy) && /form-action 'none'/.test(policy), `the page's policy: ${policy.slice(0, 200)}`);
  await page.close();
}

// A counter's memory of three sessions: the page lists them, the pupil picks the second, and the fit is
// velkora-sim's with --session 2; a new file forgets the choice.
async function sessions(browser) {
  const page = await openPage(browser);
  const file = path.join(measurements, 'gmc_sessions.csv');
  await setField(page, 'loading-ended', '');
  await open(page, file);
  const asked = await fitted(page);
  const choice = await page.evaluate(() => {
    const select = document.getElementById('session');
    return { hidden: select.hidden, labelHidden: document.getElementById('session-label').hidden,
             options: [...select.options].map((o) => [o.value, o.textContent]),
             need: document.getElementById('read-error-need').textContent };
  });
  check(asked.state === 'refused' && /enthält 3 Sitzungen/.test(asked.error), `the sessions are named: ${asked.error}`);
  // In the order of their times (the counter's memory wrapped round), none taken unasked.
  check(!choice.hidden && !choice.labelHidden && choice.options.map((o) => o[0]).join(',') === ',2,3,1' &&
        choice.options[1][1] === '2: 20.10.2012 14:00, 45 min' && choice.options[0][1] === '– eine wählen –' &&
        /Sitzung/.test(choice.need), `the sessions to choose from: ${JSON.stringify(choice)}`);
  await page.evaluate(() => { document.body.dataset.fit = ''; });
  await setField(page, 'loading-ended', '13:55');
  await page.select('#session', '2');
  const chosen = await fitted(page);
  const expected = simSummary(file, ['--loading-ended', '13:55', '--session', '2'], 'gmc_sessions.csv');
  check(chosen.state === 'done' && chosen.summary === expected,
        `the second session fitted as velkora-sim --session 2 fits it\n  page: ${chosen.summary.slice(0, 200)}\n` +
        `  sim:  ${expected.slice(0, 200)}`);
  check(chosen.reading.some((line) => line.startsWith('Sitzung 2 von 3 gewählt')),
        `the reading says which session: ${chosen.reading.join(' | ')}`);
  check(await page.$eval('#session', (s) => s.value === '2' && !s.hidden && s.options[0].textContent === 'automatisch'),
        'the choice stays shown, the first entry named for what it does');
  // The chosen session's line shows whole in its list, at a laptop's width as on a phone's.
  for (const [width, height] of [[1280, 900], [1024, 768], [390, 844]]) {
    await page.setViewport({ width, height, deviceScaleFactor: 1 });
    const room = await page.$eval('#session', (select) => {
      const context = document.createElement('canvas').getContext('2d');
      context.font = getComputedStyle(select).font;
      return { text: context.measureText(select.selectedOptions[0].textContent).width,
               box: select.getBoundingClientRect().width, page: document.documentElement.clientWidth,
               right: select.getBoundingClientRect().right };
    });
    check(room.text + 16 <= room.box && room.right <= room.page, // the text, its padding and the arrow
          `at ${width}×${height} the session's line is whole: ${JSON.stringify(room)}`);
  }
  // A quick try, then the run: the only long session is taken, and the first entry says so.
  await page.evaluate(() => { document.body.dataset.fit = ''; });
  await setField(page, 'loading-ended', '14:20');
  await open(page, path.join(measurements, 'geigerlog_quick.log'));
  const quick = await fitted(page);
  const auto = await page.$eval('#session', (s) => `${s.value}|${s.options[0].textContent}`);
  check(quick.state === 'done' && auto === '|automatisch: die einzige lange, 2', `the only long session, named: ${auto}`);
  await open(page, path.join(measurements, 'hand_from_zero_de.csv'));
  await fitted(page);
  check(await page.$eval('#session', (s) => s.hidden && s.value === ''), 'a file of one session hides the choice');
  check(page.problems.length === 0, `no console error and no request: ${page.problems.join('; ')}`);
  await page.close();
}

// Two hours in the dark: read as a measurement of the background, offered as
// the measured background, which the field then holds.
async function backgroundRun(browser) {
  const page = await openPage(browser);
  const csv = `Beginn (min);Ende (min);Impulse\n${Array.from({ length: 120 }, (_, k) => `${k};${k + 1};${18 + (k * 7) % 5}`).join('\n')}\n`;
  await paste(page, csv);
  const run = await fitted(page);
  const plain = await page.$eval('#fit-plain', (p) => p.textContent);
  check(run.state === 'done' && /^Eine Messung der Nullrate: 20[.,]0 Impulse\/min/.test(plain) && !/Beladungszeit|Probe aus Po-218/.test(plain),
        `a run with no sample reads as the background: ${plain}`);
  check(await page.$eval('#fit-take-background', (b) => !b.hidden && b.textContent === 'Als gemessene Nullrate übernehmen'),
        'the background is offered');
  await page.click('#fit-take-background');
  check(await page.$eval('#fit-background', (f) => f.value) === '2400/120', 'the field takes the counts over the minutes');
  check(page.problems.length === 0, `background run: no console error: ${page.problems.join('; ')}`);
  await page.close();
}

// The phone: nothing scrolls sideways, no two of the section's controls or texts overlap.
async function phone(browser) {
  const page = await openPage(browser, { width: 360, height: 640 });
  await paste(page, fs.readFileSync(path.join(measurements, 'hand_clock_de.csv'), 'utf8'));
  await setField(page, 'loading-ended', '10:30');
  await page.$eval('#loading-ended', (i) => i.dispatchEvent(new Event('change')));
  await fitted(page);
  const layout = await page.evaluate(() => {
    const wide = document.scrollingElement.scrollWidth > window.innerWidth;
    const boxes = [...document.querySelectorAll('#measurement label, #measurement button, #measurement input, ' +
                                                '#measurement select, #measurement h2, #measurement h3, #measurement li, ' +
                                                '#measurement canvas, #measurement pre, #measurement p')]
      .filter((e) => e.offsetParent !== null && e.getClientRects().length &&
                     !(e.closest('details:not([open])') && !e.closest('summary')))
      .map((e) => ({ e, r: e.getBoundingClientRect() }));
    const overlaps = [];
    for (let i = 0; i < boxes.length; ++i)
      for (let j = i + 1; j < boxes.length; ++j) {
        const a = boxes[i], b = boxes[j];
        if (a.e.contains(b.e) || b.e.contains(a.e) || a.e.closest('label') === b.e || b.e.closest('label') === a.e)
          continue;
        const x = Math.min(a.r.right, b.r.right) - Math.max(a.r.left, b.r.left);
        const y = Math.min(a.r.bottom, b.r.bottom) - Math.max(a.r.top, b.r.top);
        if (x > 1 && y > 1)
          overlaps.push(`${a.e.id || a.e.tagName} / ${b.e.id || b.e.tagName}`);
      }
    const outside = boxes.filter(({ r }) => r.right > window.innerWidth + 1 || r.left < -1).map(({ e }) => e.id || e.tagName);
    return { wide, overlaps, outside };
  });
  check(!layout.wide, 'at 360x640 nothing scrolls sideways');
  check(layout.overlaps.length === 0, `at 360x640 nothing overlaps: ${layout.overlaps.slice(0, 8).join(', ')}`);
  check(layout.outside.length === 0, `at 360x640 nothing leaves the screen: ${layout.outside.join(', ')}`);
  await (await page.$('#measurement')).screenshot({ path: path.join(outDir, 'measurement-360x640.png') });
  await page.close();
}

// 30 entries, minute by minute on the test's clock, a reload after 12 and a crashed tab after 21.
async function recording(browser) {
  clockMs = clockStart;
  let page = await openPage(browser);
  await setField(page, 'rec-started-at', '');
  await page.click('#rec-start');
  const counts = Array.from({ length: 30 }, (_, k) => 400 - 7 * k + (k % 3));
  const resume = () => page.waitForFunction(() => document.body.dataset.recording === 'here'); // by itself
  for (let k = 0; k < counts.length; ++k) {
    await setClock(page, clockStart + ((k + 1) * 60 + 3) * 1000);
    await page.waitForFunction((i) => document.body.dataset.asked === String(i), {}, k);
    await page.type('#rec-entry', String(counts[k]));
    await page.keyboard.press('Enter');
    await page.waitForFunction((n) => document.body.dataset.recordedRows === String(n), {}, k + 1);
    if (k === 11) {
      await page.reload();
      await page.waitForFunction(() => document.body.dataset.recorder === 'ready');
      await page.evaluate((t) => { window.__clockMs = t; }, clockMs);
      await resume();
      check(await page.evaluate(() => document.querySelectorAll('#rec-rows tbody tr, #rec-earlier-rows tbody tr').length) === 12,
            'after a reload the 12 rows are there');
    }
    if (k === 20) {
      const session = await page.createCDPSession();
      // The tab dies with the crash; its page is left to the browser, which ends it at the close.
      // Page.crash never answers: the page's 'error' event says that the tab died.
      const crashed = new Promise((resolve) => page.once('error', resolve));
      session.send('Page.crash').catch(() => {});
      await crashed;
      page = await openPage(browser);
      await resume();
      check(await page.evaluate(() => document.querySelectorAll('#rec-rows tbody tr, #rec-earlier-rows tbody tr').length) === 21,
            'after a crashed tab the 21 rows are there');
    }
  }
  // A count typed late goes to the interval it was counted in: the clock ran on, the asked interval did not.
  const stored = await page.evaluate(() => localStorage.getItem(`velkora.recording.${localStorage.getItem('velkora.recording-current')}`));
  const rows = stored.split('\n').filter((l) => /^\d/.test(l)).map((l) => l.split(';').map(Number));
  check(rows.length === 30 && rows.every(([a, b, n], k) => a === k && b === k + 1 && n === counts[k]),
        `the stored recording holds the 30 entries in their minutes: ${rows.slice(0, 3)}`);
  // The export, as downloaded, reads back in velkora-sim to the same intervals.
  await page.click('#rec-show-page'); // the page under the recording screen, with its list of recordings
  await page.evaluate(() => { document.getElementById('rec-saved').open = true; });
  const exported = await downloaded(page, '#rec-saved-list li button:nth-of-type(2)', path.join(outDir, 'downloads'));
  check(exported && fs.readFileSync(exported, 'utf8') === stored, 'the export is the stored recording');
  const back = sim(['--fit', exported, '--json']);
  const json = back.status === 0 ? JSON.parse(back.stdout) : {};
  check(json.intervals === 30 && json.firstMinute === 0 && json.lastMinute === 30,
        `velkora-sim reads the export to 30 one-minute intervals: ${back.stderr || back.stdout.slice(0, 120)}`);
  // The fit followed the entries.
  // The fit of all 30 entries, which comes a moment after the last one.
  await page.waitForFunction(() => [...document.querySelectorAll('#reading-lines li')].some((li) => /^30 Intervalle/.test(li.textContent)),
                             { timeout: 60000 });
  const followed = await fitted(page);
  check(followed.state === 'done', `the fit follows the recording (${followed.state}: ${followed.error} ${followed.summary.slice(0, 200)})`);
  check(page.problems.length === 0, `recording: no console error and no request: ${page.problems.join('; ')}`);
  await page.close();
}

// What a download button gives, as the browser saves it.
async function downloaded(page, selector, folder) {
  fs.rmSync(folder, { recursive: true, force: true });
  fs.mkdirSync(folder, { recursive: true });
  const session = await page.createCDPSession();
  const contextId = page.browserContext().id; // none for the browser's default context
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder, eventsEnabled: true,
                                                      ...(contextId ? { browserContextId: contextId } : {}) });
  const done = new Promise((resolve) => session.on('Browser.downloadProgress', (e) => { if (e.state === 'completed') resolve(); }));
  await page.click(selector);
  await done;
  return fs.readdirSync(folder).map((f) => path.join(folder, f))[0];
}

// A practice link: the page makes the bytes of velkora-sim --counts and fits them.
async function practiceLink(browser) {
  const page = await openPage(browser, { url: `${pageUrl}#20,90,30;uebung=${encodeURIComponent('peak:700,background:12,interval:30,deadTime:0.0001,seed:42,load:')}` });
  check((await fitted(page)).state === 'done', 'the practice link is fitted');
  const file = await downloaded(page, '#export-csv', path.join(outDir, 'practice-download'));
  const expected = path.join(outDir, 'practice-sim.csv');
  sim(['--counts', expected, '--peak-cpm', '700', '--background-cpm', '12', '--interval', '30', '--dead-time', '0.0001',
       '--seed', '42', '--', '20', '90', '30']);
  check(file && fs.readFileSync(file).equals(fs.readFileSync(expected)), 'the practice link gives the bytes of velkora-sim --counts');
  // The link the page writes for these data is the one it was opened with, and opens the same fields.
  const written = await page.$eval('#practice-link', (a) => a.href.split('#')[1]);
  check(written === `20,90,30;uebung=${encodeURIComponent('load:,peak:700,background:12,interval:30,deadTime:0.0001,seed:42')}`,
        `the practice link written: ${written}`);
  check(page.problems.length === 0, `practice: no console error and no request: ${page.problems.join('; ')}`);
  await page.close();
  // Without a link, the practice fields hold velkora-sim --counts's defaults.
  const plain = await openPage(browser);
  const defaults = await plain.evaluate(() => ['practice-peak', 'practice-background', 'practice-interval',
                                               'practice-dead-time', 'practice-seed'].map((id) => document.getElementById(id).value));
  const defaultFile = path.join(outDir, 'practice-defaults.csv');
  sim(['--counts', defaultFile]);
  const simDefaults = ['peak_cpm', 'background_cpm', 'interval_seconds', 'dead_time_seconds', 'seed']
    .map((name) => (fs.readFileSync(defaultFile, 'utf8').match(new RegExp(`^# ${name}: (.*)$`, 'm')) || [])[1]);
  check(defaults.join(',') === simDefaults.join(','),
        `the practice fields' defaults are velkora-sim --counts's: ${defaults} against ${simDefaults}`);
  await plain.close();
}

// A private window, or storage that is full when the page opens or fills
// during a recording (after `storedBefore` entries): the recording screen
// says so at once, where the pupil looks, with the export as the way out;
// the recording goes on in memory and exports whole.
async function withoutStorage(browser, storedBefore) {
  clockMs = clockStart;
  const context = await browser.createBrowserContext(); // what it stores stays out of the other parts' lists
  const page = await pageAtClock(context, clockMs, (full) => {
    window.__storageFull = full;
    const refuse = (original) => function (...args) {
      if (window.__storageFull)
        throw new DOMException('full', 'QuotaExceededError');
      return original.apply(this, args);
    };
    Storage.prototype.setItem = refuse(Storage.prototype.setItem);
    IDBObjectStore.prototype.put = refuse(IDBObjectStore.prototype.put);
  }, storedBefore === 0);
  await page.goto(pageUrl);
  await page.waitForFunction(() => document.body.dataset.recorder === 'ready');
  await page.type('#rec-name', `Voll nach ${storedBefore}`);
  await page.click('#rec-start');
  const unsaved = () => page.evaluate(() => {
    const box = document.getElementById('rec-unsaved');
    const r = box.getBoundingClientRect();
    const top = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    return { shown: !box.hidden && r.height > 0, onScreen: !!box.closest('#recorder-screen') && r.bottom <= innerHeight,
             uncovered: !!top && box.contains(top), text: box.textContent };
  });
  for (let k = 0; k < 3; ++k) {
    if (k === storedBefore)
      await page.evaluate(() => { window.__storageFull = true; });
    await setClock(page, clockStart + ((k + 1) * 60 + 3) * 1000);
    await page.waitForFunction((i) => document.body.dataset.asked === String(i), {}, k);
    await page.type('#rec-entry', String(200 + k));
    await page.keyboard.press('Enter');
    await page.waitForFunction((n) => document.body.dataset.recordedRows === String(n), {}, k + 1);
    const said = await unsaved();
    const wanted = k >= storedBefore;
    check(said.shown === wanted && (!wanted || (said.onScreen && said.uncovered && /jetzt als CSV/.test(said.text))),
          `full after ${storedBefore}: entry ${k + 1} ${wanted ? 'is said to be unstored on the screen, in sight' : 'is stored'}: ` +
          JSON.stringify(said));
  }
  if (storedBefore === 0) {
    const shown = await page.evaluate(() => ({ said: document.getElementById('rec-storage').textContent,
                                               memory: document.body.dataset.storage }));
    check(shown.memory === 'memory' && /Speicher des Browsers ist voll/.test(shown.said),
          `storage full at the start: the page says so: ${JSON.stringify(shown)}`);
  }
  const file = await downloaded(page, '#rec-unsaved-export', path.join(outDir, `memory-download-${storedBefore}`));
  const rows = fs.readFileSync(file, 'utf8').split('\n').filter((l) => /^\d/.test(l));
  check(rows.join(' ') === '0;1;200 1;2;201 2;3;202', `full after ${storedBefore}: the recording in memory exports whole: ${rows}`);
  check(page.problems.length === 0, `full after ${storedBefore}: no console error: ${page.problems.join('; ')}`);
  await context.close();
}

// A logger's long log: 100,000 one-second rows fitted in merged intervals
// with a message that says so; 2,000,000 rows cancelled while they are
// fitted; and a fit worker that fails, shown as a message, never as a blank
// picture under a progress bar that does not end.
async function longLogs(browser) {
  const page = await openPage(browser);
  const hundredThousand = path.join(outDir, 'logger-100000.csv');
  fs.writeFileSync(hundredThousand, loggerLog(100000));
  await open(page, hundredThousand);
  const long = await fitted(page);
  check(long.state === 'done' && /^Messung: logger-100000\.csv, 100000 Intervalle/.test(long.summary) &&
        /Für die Anpassung zusammengefasst zu \d+ Intervallen/.test(long.summary),
        `100,000 rows are fitted, merged, and the summary says so: ${long.state} ${long.summary.slice(0, 300)}`);
  const plain = await page.$eval('#fit-plain', (d) => d.textContent);
  check(/Die 100000 Zeilen der Datei sind für die Anpassung zu \d+ Intervallen zusammengefasst/.test(plain),
        `the result says that the rows were merged: ${plain.slice(-200)}`);
  const inked = await page.$eval('#fit-chart', (c) => c.width > 0 && c.getContext('2d').getImageData(0, 0, c.width, c.height)
    .data.some((v, i) => i % 4 === 0 && v < 100));
  check(inked, 'the picture of the long log is drawn');

  const twoMillion = path.join(outDir, 'logger-2000000.csv');
  fs.writeFileSync(twoMillion, loggerLog(2000000));
  await open(page, twoMillion);
  await page.waitForFunction(() => document.body.dataset.fit === 'running' &&
                             !document.getElementById('fit-status').hidden);
  await page.click('#fit-cancel');
  const cancelled = await page.evaluate(() => ({ state: document.body.dataset.fit,
                                                 bar: !document.getElementById('fit-status').hidden,
                                                 said: document.getElementById('fit-plain').textContent }));
  check(cancelled.state === 'cancelled' && !cancelled.bar && /abgebrochen/.test(cancelled.said),
        `a long fit is cancelled, and says so: ${JSON.stringify(cancelled)}`);
  fs.unlinkSync(twoMillion);
  fs.unlinkSync(hundredThousand);

  // A saturated sample into the simulation: the window's longest loading time, and a note that says why.
  await paste(page, `Beginn (min);Ende (min);Impulse\n${Array.from({ length: 60 }, (_, k) =>
    `${k};${k + 1};${Math.round(400 * Math.exp(-k / 40) + 15)}`).join('\n')}\n`);
  check((await fitted(page)).state === 'done', 'the saturated sample is fitted');
  await page.click('#to-simulation');
  const taken = await page.evaluate(() => ({ load: document.getElementById('load').value,
                                             note: document.getElementById('simulation-note').textContent }));
  check(taken.load === '45' && /^Die angepasste Beladungszeit \(mindestens \d+ min\) liegt über der längsten der Simulation: übernommen sind 45 min\.$/.test(taken.note),
        `a saturated fit goes into the simulation at 45 min, with a note: ${JSON.stringify(taken)}`);
  await page.close();

  // A worker that fails: its message stands where the result would.
  const broken = await openPage(browser);
  await broken.evaluate(() => {
    document.getElementById('fit-worker-script').textContent = "self.onmessage = () => { throw new Error('kaputt'); };";
  });
  await paste(broken, fs.readFileSync(path.join(measurements, 'hand_from_zero_de.csv'), 'utf8'));
  await broken.waitForFunction(() => document.body.dataset.fit === 'failed');
  const failed = await broken.evaluate(() => ({ bar: !document.getElementById('fit-status').hidden,
                                                said: document.getElementById('fit-plain').textContent }));
  check(!failed.bar && /^Die Anpassung ist ausgefallen: .*kaputt.*noch einmal\.$/.test(failed.said),
        `a failed fit is a message, and the bar ends: ${JSON.stringify(failed)}`);
  broken.problems.length = 0; // the worker's error was the point
  await broken.close();
}

runParts('measurement section', tally, [['files', filesInAndFitted], ['sessions', sessions], ['phone', phone],
                                        ['practice', practiceLink], ['fullFromTheStart', (b) => withoutStorage(b, 0)],
                                        ['fullDuringTheRecording', (b) => withoutStorage(b, 1)],
                                        ['backgroundRun', backgroundRun], ['longLogs', longLogs], ['recording', recording]]);
