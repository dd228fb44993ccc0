// A killed browser (a crash, a flat battery) keeps every entry that the page
// showed as stored: counts typed a second apart, the whole browser killed at
// once and 1, 3 and 12 s after the last, started again on the same profile,
// the recording continued: its rows hold every count shown as stored.
//   node killed_browser_test.cjs VELKORA.HTML OUTPUT_DIR
'use strict';
const { launchChromium, checker, pageAtClock, classClockStart, enterCount } = require('./chromium.cjs');
const fs = require('fs');
const path = require('path');

const [pagePath, outDir] = process.argv.slice(2);
const pageUrl = `file://${path.resolve(pagePath)}`;
fs.mkdirSync(outDir, { recursive: true });
const tally = checker();
const { check } = tally;
const entries = 6;
const pause = (ms) => new Promise((resolve) => { setTimeout(resolve, ms); });

async function openPage(browser) {
  const page = await pageAtClock(browser.defaultBrowserContext(), classClockStart);
  await page.goto(pageUrl);
  await page.waitForFunction(() => document.body.dataset.ready === 'true' && document.body.dataset.recorder === 'ready');
  return page;
}

// The browser and every process it started, at once, as a crash ends them.
function kill(browser) {
  const child = browser.process();
  const gone = new Promise((resolve) => child.once('exit', resolve));
  process.kill(-child.pid, 'SIGKILL');
  return gone;
}

async function killedAfter(seconds) {
  const profile = fs.mkdtempSync(path.join(outDir, `profile-${seconds}-`));
  let browser = await launchChromium({ userDataDir: profile });
  const page = await openPage(browser);
  await page.type('#rec-name', 'Absturz');
  await page.click('#rec-start');
  const counts = [];
  let shown = 0;
  for (let k = 0; k < entries; ++k) {
    if (k > 0)
      await pause(1000); // the pupil types the next count a second later
    counts.push(400 - 10 * k);
    await enterCount(page, classClockStart, k, counts[k]);
    await page.waitForFunction((n) => Number(document.body.dataset.storedRows) === n, { polling: 20 }, k + 1);
    shown = Number(await page.evaluate(() => document.body.dataset.storedRows));
  }
  await pause(seconds * 1000);
  await kill(browser);

  browser = await launchChromium({ userDataDir: profile });
  const again = await openPage(browser);
  // The recording that ran comes back by itself; its rows are what survived.
  await again.waitForFunction(() => document.body.dataset.recording === 'here', { polling: 50, timeout: 10000 })
    .catch(() => {}); // a recording that never comes back is told below
  const rows = await again.$$eval('#rec-rows input, #rec-earlier-rows input', (fields) => fields.map((f) => Number(f.value)));
  const kept = counts.filter((count) => rows.includes(count)).length;
  console.log(`killed ${seconds} s after the last entry: ${shown} of ${entries} shown as stored, ${kept} kept`);
  check(shown === entries && counts.slice(0, shown).every((count) => rows.includes(count)),
        `killed ${seconds} s after the last entry: every count shown as stored is kept: ${rows.join(' ')}`);
  check(again.problems.length === 0 && page.problems.length === 0,
        `killed ${seconds} s: no console error: ${[...page.problems, ...again.problems].join('; ')}`);
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
}

(async () => {
  for (const seconds of [0, 1, 3, 12])
    await killedAfter(seconds);
  console.log(tally.failures === 0 ? 'killed browser: all checks passed' : `${tally.failures} checks failed`);
  process.exit(tally.failures === 0 ? 0 : 1);
})().catch((error) => {
  console.log(`FAILED: ${error && error.stack ? error.stack : error}`);
  process.exit(1);
});
