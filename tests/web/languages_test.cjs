// The page speaks one language at a time. Opened in German and in English,
// every visible text of the form, the charts' texts (as drawn on their
// canvases), the measurement section with a fitted table, a refused file's
// message, a counted sound recording's notes and a refused one's message,
// the recording screen and the lab report hold no word that only the other
// language's catalogue has. A link's ";lang=en" chooses English in a
// German browser, and the switch changes the language, keeping the text in
// hand, a file larger than a tab's session storage too.
//   node languages_test.cjs VELKORA.HTML TEXTS_DIR MEASUREMENTS_DIR OUTPUT_DIR VELKORA-SIM
'use strict';
const { checker, runParts, pageAtClock, classClockStart } = require('./chromium.cjs');
const { spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');

const [pagePath, textsDir, measurements, outDir, simPath] = process.argv.slice(2);
const pageUrl = `file://${path.resolve(pagePath)}`;
fs.mkdirSync(outDir, { recursive: true });
// A counter's clicks for 20 minutes as velkora-sim records them, and its first 30 s: shorter than an interval.
const soundFile = path.join(outDir, 'clicks.wav');
const shortSoundFile = path.join(outDir, 'half-a-minute.wav');
{
  const r = spawnSync(simPath, ['--counts', path.join(outDir, 'clicks.csv'), '--sound', soundFile, '--sound-rate', '16000',
                                '--seed', '3', '--', '10', '20', '10'], { encoding: 'utf8' });
  if (r.status !== 0)
    throw new Error(`velkora-sim --sound: ${r.stderr}`);
  const whole = fs.readFileSync(soundFile);
  const bytes = 16000 * 2 * 30;
  const short = Buffer.concat([whole.subarray(0, 44), whole.subarray(44, 44 + bytes)]);
  short.writeUInt32LE(36 + bytes, 4);
  short.writeUInt32LE(bytes, 40);
  fs.writeFileSync(shortSoundFile, short);
}
const tally = checker();
const { check } = tally;

// The words of a catalogue's texts, without its placeholders: four letters or more, in lower case.
const wordsOf = (text) => (text.replace(/\{[A-Za-z0-9]+\}/g, ' ').match(/[A-Za-zÄÖÜäöüß]{4,}/g) || [])
  .map((w) => w.toLowerCase());
function catalogueWords(file) {
  const words = new Set();
  let inText = false;
  for (const line of fs.readFileSync(path.join(textsDir, file), 'utf8').split('\n')) {
    if (/^msgstr(\[\d\])? /.test(line))
      inText = true;
    else if (!line.startsWith('"'))
      inText = false;
    const quoted = line.match(/"(.*)"$/);
    if (inText && quoted)
      wordsOf(quoted[1].replace(/\\n/g, ' ')).forEach((w) => words.add(w));
  }
  return words;
}
const german = catalogueWords('de.po'), english = catalogueWords('en.po');
// The switch names each language in itself.
const shownInEither = new Set(['deutsch', 'english']);
const onlyIn = (own, other) => new Set([...own].filter((w) => !other.has(w) && !shownInEither.has(w)));
const foreign = { de: onlyIn(english, german), en: onlyIn(german, english) };

// A page whose browser speaks `language`, the clock driven, and every text drawn on a canvas kept.
async function openPage(owner, language, url = pageUrl, { indexedDB = true } = {}) {
  const page = await pageAtClock(owner, classClockStart, (lang, withIndexedDB) => {
    if (!withIndexedDB)
      Object.defineProperty(window, 'indexedDB', { get: () => undefined });
    Object.defineProperty(navigator, 'language', { get: () => lang });
    Object.defineProperty(navigator, 'languages', { get: () => [lang] });
    window.__drawn = [];
    for (const kind of [window.CanvasRenderingContext2D, window.OffscreenCanvasRenderingContext2D].filter(Boolean)) {
      const fillText = kind.prototype.fillText;
      kind.prototype.fillText = function (text, ...rest) {
        window.__drawn.push(String(text));
        return fillText.call(this, text, ...rest);
      };
    }
  }, language, indexedDB);
  await page.setViewport({ width: 1280, height: 900 });
  await page.goto(url);
  await page.waitForFunction(() => document.body.dataset.ready === 'true' && document.body.dataset.recorder === 'ready');
  return page;
}

const fitted = (page) => page.waitForFunction(() => ['done', 'refused', 'failed'].includes(document.body.dataset.fit),
                                              { timeout: 120000 });
async function paste(page, text) {
  await page.$eval('#paste', (input, t) => {
    input.value = t;
    input.dispatchEvent(new Event('input', { bubbles: true }));
  }, text);
  await page.evaluate(() => { document.body.dataset.fit = ''; });
  await page.click('#paste-read');
  await fitted(page);
}
// The switch set to a language, and the page loaded anew in it (the address
// changes first, while the text in hand is kept: the old page is marked).
async function switchTo(page, language) {
  await page.evaluate(() => { window.__before = true; });
  await page.select('#language', language);
  await page.waitForFunction(() => !window.__before && document.body.dataset.ready === 'true', { timeout: 60000 });
}
// What a pupil reads now: the visible texts, the lab report's and the texts drawn since the last look.
const readable = (page) => page.evaluate(() => {
  const drawn = window.__drawn.splice(0);
  return [document.body.innerText, document.getElementById('report').textContent, ...drawn].join('\n');
});
function foreignWords(language, text) {
  return [...new Set(wordsOf(text).filter((w) => foreign[language.slice(0, 2)].has(w)))];
}

async function inLanguage(browser, language, table, what) {
  browser = await browser.createBrowserContext(); // its recording stays out of the next part's page
  const page = await openPage(browser, language);
  const said = [];
  const look = async (moment) => {
    const words = foreignWords(language, await readable(page));
    check(words.length === 0, `${what}, ${moment}: words of the other language: ${words.join(', ')}`);
    said.push(moment);
  };
  check(await page.evaluate(() => document.documentElement.lang) === language.slice(0, 2),
        `${what}: the document's language is ${await page.evaluate(() => document.documentElement.lang)}`);
  await page.waitForFunction(() => !document.getElementById('map-csv').hidden, { timeout: 120000 });
  await look('the form, the chart, the half-life and the map');
  await page.evaluate(() => { document.getElementById('practice').open = true; document.getElementById('rec-saved').open = true; });
  await paste(page, fs.readFileSync(path.join(measurements, table), 'utf8'));
  check(await page.evaluate(() => document.body.dataset.fit) === 'done', `${what}: ${table} is fitted`);
  await page.evaluate(() => window.dispatchEvent(new Event('beforeprint')));
  await look('a fitted table, its picture and the lab report');
  await paste(page, 't;N\n1;75\n2;x\n');
  check(await page.evaluate(() => document.body.dataset.fit) === 'refused', `${what}: a bad table is refused`);
  await look('a refused table');
  for (const [file, state] of [[soundFile, 'counted'], [shortSoundFile, 'refused']]) {
    await page.evaluate(() => { document.body.dataset.sound = ''; document.body.dataset.fit = ''; });
    await (await page.$('#open-file')).uploadFile(file);
    await page.waitForFunction(() => ['counted', 'refused', 'cancelled'].includes(document.body.dataset.sound), { timeout: 120000 });
    check(await page.evaluate(() => document.body.dataset.sound) === state, `${what}: ${path.basename(file)} is ${state}`);
    if (state === 'counted')
      await fitted(page);
    await look(`a sound recording ${state}`);
  }
  await page.click('#rec-start');
  await page.waitForFunction(() => !document.getElementById('recorder-screen').hidden);
  await page.evaluate((t) => { window.__clockMs = t; }, classClockStart + 63000);
  await page.waitForFunction(() => document.body.dataset.asked === '0');
  await look('the recording screen');
  // The recording's file in the page's language: its mark and its columns.
  const file = await page.evaluate(() => localStorage.getItem(`velkora.recording.${localStorage.getItem('velkora.recording-current')}`));
  const words = language.startsWith('en') ? ['# Velkora recording 1\n', '\nStart (min);End (min);Counts\n']
    : ['# Velkora-Aufnahme 1\n', '\nBeginn (min);Ende (min);Impulse\n'];
  check(file && file.startsWith(words[0]) && file.includes(words[1]), `${what}: the recording's file in its language: ${file}`);
  await page.screenshot({ path: path.join(outDir, `recording-${language}.png`) });
  check(page.problems.length === 0, `${what}: ${page.problems.join('; ')}`);
  await page.close();
}

async function germanPage(browser) {
  await inLanguage(browser, 'de-DE', 'hand_from_zero_de.csv', 'German');
}

async function englishPage(browser) {
  await inLanguage(browser, 'en-US', 'hand_intervals_en.csv', 'English');
}

// A German browser: the link's language, then the switch back to German with
// the pasted table kept, in a browser without IndexedDB (in the tab's session storage).
async function chosen(browser) {
  const page = await openPage(browser, 'de-DE', `${pageUrl}#15,45,30;lang=en`, { indexedDB: false });
  check(await page.evaluate(() => document.documentElement.lang) === 'en', 'the link chooses English');
  check(await page.$eval('#compute', (b) => b.textContent) === 'Compute', 'the link\'s English button');
  await paste(page, fs.readFileSync(path.join(measurements, 'hand_intervals_en.csv'), 'utf8'));
  await switchTo(page, 'de');
  await fitted(page);
  const after = await page.evaluate(() => ({ lang: document.documentElement.lang, button: document.getElementById('compute').textContent,
                                             address: location.hash, summary: document.getElementById('fit-summary').textContent,
                                             stored: localStorage.getItem('velkora.language') }));
  check(after.lang === 'de' && after.button === 'Rechnen' && after.address === '#15,45,30;lang=de' && after.stored === 'de',
        `the switch chooses German and remembers it: ${JSON.stringify({ ...after, summary: undefined })}`);
  check(after.summary.startsWith('Messung: eingefügter Text, ') || after.summary.startsWith('Messung: pasted text, '),
        `the pasted table is fitted again after the switch: ${after.summary.slice(0, 80)}`);
  // Chosen once, the language stays on this device without a link.
  const again = await openPage(page.browserContext(), 'en-US');
  check(await again.evaluate(() => document.documentElement.lang) === 'de', 'the choice is remembered');
  await again.close();
  await page.close();
}

// A logger's file larger than a tab's session storage holds (7 MB of one-second
// rows) is kept too when the language changes, and fitted again after it.
async function largeFileKept(browser) {
  const file = path.join(outDir, 'eine-woche.csv');
  const rows = ['Zeit (s);Impulse'];
  for (let s = 0; s < 700000; ++s)
    rows.push(`${s};${s % 7}`);
  fs.writeFileSync(file, `${rows.join('\n')}\n`);
  const page = await openPage(browser, 'de-DE');
  // What a tab closed during its reload left an hour ago, beside one being kept a minute ago by another tab.
  const left = await page.evaluate(() => new Promise((resolve) => {
    const request = indexedDB.open('velkora'); // as the page made it
    request.onsuccess = () => {
      const t = request.result.transaction('velkora.kept-sources', 'readwrite');
      const store = t.objectStore('velkora.kept-sources');
      const hour = `${Date.now() - 3600000}-0.5`, minute = `${Date.now() - 60000}-0.25`;
      store.put({ name: 'alt.csv', bytes: new Uint8Array(1000) }, hour);
      store.put({ name: 'neu.csv', bytes: new Uint8Array(1000) }, minute);
      t.oncomplete = () => { request.result.close(); resolve({ hour, minute }); };
    };
  }));
  await page.evaluate(() => { document.body.dataset.fit = ''; });
  await (await page.$('#open-file')).uploadFile(file);
  await fitted(page);
  await switchTo(page, 'en');
  await fitted(page);
  const after = await page.evaluate(async () => ({
    lang: document.documentElement.lang, summary: document.getElementById('fit-summary').textContent,
    error: document.getElementById('measurement-error') ? document.getElementById('measurement-error').textContent : '',
    left: await new Promise((resolve) => {
      const request = indexedDB.open('velkora');
      request.onsuccess = () => {
        const t = request.result.transaction('velkora.kept-sources', 'readonly').objectStore('velkora.kept-sources').getAllKeys();
        t.onsuccess = () => resolve(t.result);
      };
    }) }));
  check(after.lang === 'en' && after.summary.startsWith('Measurement: eine-woche.csv, '),
        `the 7 MB file is fitted again in English: ${JSON.stringify({ ...after, summary: after.summary.slice(0, 80) })}`);
  check(JSON.stringify(after.left) === JSON.stringify([left.minute]),
        `the kept file is dropped once taken, and the one left an hour ago with it, not another tab's: ${JSON.stringify(after.left)}`);
  check(page.problems.length === 0, `large file kept: no console error: ${page.problems.join('; ')}`);
  await page.close();
}

// A logger's file read with its settings (the end of loading, the session,
// a given loading time) is fitted again with them after the switch; a text
// too large for the tab's session storage, where there is no IndexedDB, is
// said to be opened again.
async function settingsKept(browser) {
  const file = path.join(measurements, 'gmc_sessions.csv');
  const page = await openPage(browser, 'de-DE');
  const set = (id, value) => page.$eval(`#${id}`, (field, v) => {
    field.value = v;
    field.dispatchEvent(new Event('change', { bubbles: true }));
  }, value);
  await page.evaluate(() => { document.body.dataset.fit = ''; });
  await (await page.$('#open-file')).uploadFile(file);
  await fitted(page);
  await page.evaluate(() => { document.body.dataset.fit = ''; });
  await set('loading-ended', '13:55');
  await page.select('#session', '2');
  await fitted(page);
  await page.evaluate(() => { document.body.dataset.fit = ''; });
  await set('fit-load', '20');
  await fitted(page);
  const fields = () => page.evaluate(() => ['loading-ended', 'session', 'fit-load']
    .map((id) => document.getElementById(id).value).join(' '));
  const before = { fields: await fields(), fit: await page.evaluate(() => document.body.dataset.fit) };
  await switchTo(page, 'en');
  await page.waitForFunction(() => document.body.dataset.fit === 'done' && document.getElementById('session').options.length > 2,
                             { timeout: 120000 }).catch(() => {});
  const after = { fields: await fields(), fit: await page.evaluate(() => document.body.dataset.fit),
                  reading: await page.$$eval('#reading-lines li', (items) => items.map((li) => li.textContent).join(' | ')) };
  check(before.fit === 'done' && after.fit === 'done' && after.fields === '13:55 2 20' && after.fields === before.fields &&
        /Session 2 of 3/.test(after.reading),
        `the file's settings are kept over the switch: ${JSON.stringify({ before, after: { ...after, reading: after.reading.slice(0, 160) } })}`);
  check(page.problems.length === 0, `settings kept: no console error: ${page.problems.join('; ')}`);
  await page.close();
  // No IndexedDB, and 7 MB: more than the session storage holds.
  const large = await openPage(browser, 'de-DE', pageUrl, { indexedDB: false });
  await large.evaluate(() => { document.body.dataset.fit = ''; });
  await (await large.$('#open-file')).uploadFile(path.join(outDir, 'eine-woche.csv'));
  await fitted(large);
  await switchTo(large, 'en');
  await large.waitForFunction(() => !document.getElementById('read-error').hidden, { timeout: 60000 }).catch(() => {});
  const said = await large.$eval('#read-error-text', (p) => p.textContent);
  check(said === 'The browser had no room to keep the text over the change of language: open it again: eine-woche.csv',
        `a text that could not be kept is said to be opened again: ${said}`);
  check(large.problems.length === 0, `text not kept: no console error: ${large.problems.join('; ')}`);
  await large.close();
}

runParts('languages', tally, [['German', germanPage], ['English', englishPage], ['chosen', chosen],
                              ['largeFileKept', largeFileKept], ['settingsKept', settingsKept]]);
