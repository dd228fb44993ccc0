// Debian's Chromium, headless, for the page's tests: started as on a closed
// network (no background connections), with a fresh profile.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');

// puppeteer-core from tests/web/node_modules; without it (npm ci could not
// reach the registry) the test is skipped with ctest's code 77.
function puppeteer() {
  try {
    return require('puppeteer-core');
  } catch (error) {
    console.log('SKIPPED: puppeteer-core is not installed (npm ci in tests/web)');
    process.exit(77);
  }
}

// The browser speaks Swiss German unless asked otherwise: the page is German
// (its first language), and writes numbers with the point, as velkora-sim
// does under LC_NUMERIC=C.
function launchChromium({ languages = 'de-CH,de', args = [], ...options } = {}) {
  return puppeteer().launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), 'velkora-chromium-')),
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic',
           `--accept-lang=${languages}`, ...args],
    ...options,
  });
}

// Collects what must not happen on a page: errors on the console, uncaught
// exceptions, and requests that leave the file (its own data: and blob: URLs,
// such as the texts its workers start from, stay in the page).
function watchForProblems(page, problems) {
  page.on('console', (message) => { if (message.type() === 'error') problems.push(`console: ${message.text()}`); });
  page.on('pageerror', (error) => problems.push(`uncaught on ${page.url()}: ${error && (error.stack || error.message || error)}`));
  page.on('request', (request) => {
    if (!/^(file|data|blob):/.test(request.url()))
      problems.push(`request to ${request.url()}`);
  });
}

// A test's checks: each failed one is reported at once and counted.
function checker() {
  const tally = { failures: 0 };
  tally.check = (condition, what) => {
    if (!condition) {
      ++tally.failures;
      console.log(`FAILED: ${what}`);
    }
  };
  return tally;
}

// A test of named parts in one browser: each part run and timed, then the
// tally said and the process ended with it (1 on a failed check or a throw).
// VELKORA_PARTS=name,name runs only those, by hand.
function runParts(what, tally, parts) {
  const only = (process.env.VELKORA_PARTS || '').split(',').filter(Boolean);
  (async () => {
    const browser = await launchChromium();
    try {
      for (const [name, part] of parts.filter(([name]) => only.length === 0 || only.includes(name))) {
        const started = Date.now();
        await part(browser);
        console.log(`${name}: ${((Date.now() - started) / 1000).toFixed(1)} s`);
      }
    } finally {
      await browser.close();
    }
    console.log(tally.failures === 0 ? `${what}: all checks passed` : `${tally.failures} checks failed`);
    process.exit(tally.failures === 0 ? 0 : 1);
  })().catch((error) => {
    console.log(`FAILED: ${error && error.stack ? error.stack : error}`);
    process.exit(1);
  });
}

// A new page (of a browser or a context) whose Date.now reads
// window.__clockMs, which the test drives; `setUp(...args)` runs before the
// page's own scripts too. Its console errors gather in page.problems.
async function pageAtClock(owner, clockMs, setUp = () => {}, ...args) {
  const page = await owner.newPage();
  page.problems = [];
  watchForProblems(page, page.problems);
  await page.evaluateOnNewDocument((start) => {
    window.__clockMs = start;
    Date.now = () => window.__clockMs;
  }, clockMs);
  await page.evaluateOnNewDocument(setUp, ...args);
  return page;
}

// The recording tests' clock at their start: 10:30 local time on 12 March 2026.
const classClockStart = Date.UTC(2026, 2, 12, 10, 30, 0) + new Date(2026, 2, 12).getTimezoneOffset() * 60000;

// A minute's count into the running recording, as a pupil types it when the
// cue asks for it: the clock set 3 s past the k-th minute's end, then the
// count typed and Enter. The tab is brought to the front, as a pupil's is (a
// tab behind another is throttled). Where the cue never asks, the log says
// what the recorder showed instead.
async function enterCount(page, clockStart, k, value) {
  await page.bringToFront();
  await page.evaluate((t) => { window.__clockMs = t; }, clockStart + ((k + 1) * 60 + 3) * 1000);
  await page.waitForFunction((i) => document.body.dataset.asked === String(i), { polling: 100 }, k).catch(async (e) => {
    console.log(await page.evaluate(() => JSON.stringify({ ...document.body.dataset,
      storage: document.getElementById('rec-storage').textContent,
      screen: !document.getElementById('recorder-screen').hidden })), page.problems);
    throw e;
  });
  await page.$eval('#rec-entry', (input) => { input.value = ''; });
  await page.type('#rec-entry', String(value));
  await page.keyboard.press('Enter');
  await page.waitForFunction((n) => Number(document.body.dataset.recordedRows) === n, { polling: 100 }, k + 1);
}

// Each stored recording's counts, in its rows' order, joined by spaces.
const storedCounts = (page) => page.evaluate(() => Object.keys(localStorage)
  .filter((k) => k.startsWith('velkora.recording.'))
  .map((k) => localStorage.getItem(k).split('\n').filter((l) => /^\d/.test(l)).map((l) => l.split(';')[2]).join(' ')));

// velkora-sim as the page speaks by default: German texts, the C locale's decimal point.
const germanSim = { LANG: 'de_DE.UTF-8', LC_NUMERIC: 'C' };

module.exports = { germanSim, launchChromium, watchForProblems, checker, runParts, pageAtClock, classClockStart, enterCount,
                   storedCounts };
