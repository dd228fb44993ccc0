// Random use of the page from a fixed seed for a bounded time: taps anywhere,
// keys, pasted texts (NUL bytes included), "Rechnen", the dialog's answers,
// taps, hovers and keys on the map, resizes and pixel ratios; in the
// measurement section random tables pasted, random files dropped, a recording
// of 10-s intervals with typed entries, and reloads in the middle of it. Fails
// on a console error, an uncaught exception, a page that does not answer
// within 5 s, or a stored recording that a reload changed (a lost row).
//   node page_monkey.cjs VELKORA.HTML SEED SECONDS [OUTPUT-FOLDER]
'use strict';
const { launchChromium, watchForProblems } = require('./chromium.cjs');
const fs = require('fs');
const path = require('path');

const [pagePath, seedText, secondsText, outDir] = process.argv.slice(2);
const seconds = Number(secondsText);

// mulberry32: small, and the same sequence everywhere.
let state = Number(seedText) >>> 0;
function random() {
  state = (state + 0x6D2B79F5) >>> 0;
  let t = state;
  t = Math.imul(t ^ (t >>> 15), t | 1);
  t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}
const pick = (list) => list[Math.floor(random() * list.length)];
const between = (low, high) => low + Math.floor(random() * (high - low + 1));

function randomText() {
  const pieces = ['0', '1', '5', '9', '4', '-', '+', '$', 'x', '%', '&', ' ', '\t', '\u0000', 'a', 'ä', '.', ','];
  let text = '';
  for (let n = between(1, 10); n > 0; --n)
    text += pick(pieces);
  return text;
}

// A table as a class might paste it, or bytes that are none.
function randomTable() {
  const separator = pick([';', ',', '\t', ' ', '|']);
  const header = pick(['t;Impulse', 'Zeit in min;Impulse', 'Uhrzeit;Impulse', 'start,end,counts', 't (s)\tcpm',
                       'Zeit;Zählerstand', '"Time (s)","Counts (#)"', 'x;y', '', '<b>t</b>;N']);
  const rows = [header];
  for (let n = between(0, 40); n > 0; --n) {
    const cells = [];
    for (let c = between(1, 4); c > 0; --c)
      cells.push(pick([String(between(0, 600)), `${between(0, 90)},${between(0, 9)}`, `10:${between(10, 59)}`,
                       'NaN', '', '-3', '1e3', '<img src=x onerror=alert(1)>', '\u0000', 'ä', randomText()]));
    rows.push(cells.join(separator));
  }
  return rows.join(pick(['\n', '\r\n']));
}

function randomBytes() {
  return Array.from({ length: between(0, 400) }, () => between(0, 255));
}

// Every stored recording, to compare before and after a reload.
const storedRecordings = (page) => page.evaluate(() => {
  const keys = [];
  for (let i = 0; i < localStorage.length; ++i)
    keys.push(localStorage.key(i));
  return JSON.stringify(keys.sort().map((key) => [key, localStorage.getItem(key)]));
});

// A click on an element that a person could click; an error names it where it has no box. Beneath the
// recording screen (inert while it is open) a person first goes to the whole page.
async function clickShown(page, selector) {
  if (await page.$eval(selector, (e) => !!e.closest('[inert]'))) {
    await page.click('#rec-show-page'); // the module's notice may stand over it: then the tap meets the notice
    if (await page.$eval(selector, (e) => !!e.closest('[inert]')))
      return;
  }
  const shown = await page.$eval(selector, (e) => e.getClientRects().length > 0 && !e.closest('[hidden]'));
  if (!shown)
    throw new Error(`${selector} has no box to click`);
  await page.click(selector);
}

async function measurementAction(page, problems) {
  const what = pick(['paste', 'paste', 'drop', 'record', 'enter', 'enter', 'enter', 'reload']);
  await page.$eval('#measurement', (m) => m.scrollIntoView({ block: 'nearest' }));
  // The recording screen lies over the page while a recording runs: the class goes to the page and back.
  if (what === 'paste' && await page.$eval('#recorder-screen', (s) => !s.hidden))
    await clickShown(page, '#rec-show-page');
  if (what === 'enter' && await page.$eval('#rec-show-screen', (b) => !b.hidden))
    await clickShown(page, '#rec-show-screen');
  if (what === 'paste') {
    await page.$eval('#paste', (t, text) => { t.value = text; }, randomTable());
    await clickShown(page, '#paste-read');
  } else if (what === 'drop') {
    const bytes = random() < 0.5 ? [...Buffer.from(randomTable())] : randomBytes();
    await page.evaluate((data) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(data)], 'zufall.csv'));
      document.getElementById('measurement').dispatchEvent(
        new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, bytes);
  } else if (what === 'record') {
    if (await page.$eval('#recorder-start', (d) => !d.hidden)) {
      await page.select('#rec-interval', '10');
      await clickShown(page, '#rec-start');
    }
  } else if (what === 'enter') {
    if (await page.$eval('#recorder-screen', (d) => !d.hidden)) {
      await page.$eval('#rec-entry', (input, t) => { input.value = t; }, pick([String(between(0, 500)), randomText()]));
      await clickShown(page, '#rec-enter');
    }
  } else {
    const before = await storedRecordings(page);
    await page.reload();
    // Ready once the recording that ran has come back (its screen opens a moment after the page).
    await page.waitForFunction(() => document.body.dataset.ready === 'true' && document.body.dataset.recorder === 'ready');
    if (await storedRecordings(page) !== before)
      problems.push('a reload changed the stored recordings: a row was lost');
    // An unfinished recording comes back by itself; one the page refuses to read back is a lost recording.
    if (await page.$eval('#rec-resume', (d) => !d.hidden))
      problems.push(`after a reload the stored recording is refused: ${await page.$eval('#rec-resume-text', (t) => t.textContent)}`);
  }
  return what;
}

async function main() {
  // A page that hangs fails the run instead of holding it.
  const browser = await launchChromium({ protocolTimeout: 15000 });
  const problems = [];
  let actions = 0, dialogs = 0, mapActions = 0, measurementActions = 0;
  try {
    const page = await browser.newPage();
    watchForProblems(page, problems);
    // The confirmation before a recording is deleted: answered no, as a teacher who tapped by mistake.
    page.on('dialog', (dialog) => dialog.dismiss().catch(() => {}));
    await page.setViewport({ width: 1024, height: 768, deviceScaleFactor: 1, hasTouch: true });
    await page.goto('file://' + path.resolve(pagePath));
    await page.waitForFunction(() => document.body.dataset.ready === 'true' && document.body.dataset.recorder === 'ready');
    let viewport = { width: 1024, height: 768 };
    const end = Date.now() + seconds * 1000;
    while (Date.now() < end && problems.length === 0) {
      const open = await page.$eval('#error-dialog', (d) => d.open);
      const choice = random();
      if (open && choice < 0.7) {
        ++dialogs;
        const answer = pick(['Enter', 'Escape', 'ok', 'abort', 'Space']);
        if (answer === 'ok' || answer === 'abort')
          await clickShown(page, `#error-${answer}`);
        else
          await page.keyboard.press(answer);
      } else if (choice < 0.25) {
        await page.mouse.click(between(0, viewport.width - 1), between(0, viewport.height - 1));
      } else if (choice < 0.45) {
        await page.keyboard.press(pick(['Tab', 'Enter', 'Space', 'Escape', 'Backspace', 'ArrowLeft', '1', '4', '7', '0']));
      } else if (choice < 0.65) {
        await page.$eval(pick(['#load', '#total', '#point']), (input, t) => {
          input.value = t;
          input.dispatchEvent(new Event('input', { bubbles: true }));
        }, randomText());
      } else if (choice < 0.75) {
        if (!open)
          await clickShown(page, '#compute');
      } else if (choice < 0.8) {
        // The map: brought into view, then tapped, hovered or driven by its keys.
        if (!open) {
          const box = await page.$eval('#map', (c) => {
            c.scrollIntoView({ block: 'nearest' });
            const b = c.getBoundingClientRect();
            return { x: b.x, y: b.y, width: b.width, height: b.height };
          });
          const x = box.x + random() * box.width, y = box.y + random() * box.height;
          const how = pick(['tap', 'click', 'hover', 'keys']);
          if (how === 'tap')
            await page.touchscreen.tap(x, y);
          else if (how === 'click')
            await page.mouse.click(x, y);
          else if (how === 'hover')
            await page.mouse.move(x, y);
          else {
            await page.focus('#map');
            for (let n = between(1, 6); n > 0; --n)
              await page.keyboard.press(pick(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'PageUp', 'PageDown',
                                              'Home', 'End', 'Enter', 'Space']));
          }
          ++mapActions;
        }
      } else if (choice < 0.95) {
        if (!open) {
          await measurementAction(page, problems);
          ++measurementActions;
        }
      } else {
        viewport = { width: between(320, 1920), height: between(480, 1200) };
        await page.setViewport({ ...viewport, deviceScaleFactor: pick([1, 1.5, 2, 3]), hasTouch: true });
      }
      ++actions;
      // The page answers, or the run ends.
      const answered = await Promise.race([
        page.evaluate(() => document.readyState).then(() => true),
        new Promise((resolve) => setTimeout(() => resolve(false), 5000)),
      ]);
      if (!answered)
        problems.push(`the page did not answer within 5 s after action ${actions}`);
    }
    // The map's workers went on beside it all and delivered (after the last reload, they began anew).
    await page.waitForFunction(() => ['ready', 'failed'].includes(document.body.dataset.map), { timeout: 60000 })
      .catch(() => {});
    const mapState = await page.evaluate(() => document.body.dataset.map);
    if (problems.length === 0 && mapState !== 'ready')
      problems.push(`the map is ${mapState || 'not done'} after ${seconds} s`);
    if (outDir) {
      fs.mkdirSync(outDir, { recursive: true });
      await page.screenshot({ path: path.join(outDir, `monkey-${seedText}.png`) });
    }
  } finally {
    await browser.close();
  }
  for (const problem of problems)
    console.log(`FAILED: ${problem}`);
  console.log(`seed ${seedText}: ${actions} actions, ${dialogs} dialog answers, ${mapActions} on the map, ` +
              `${measurementActions} in the measurement in ${seconds} s, ` +
              `${problems.length} problems`);
  process.exit(problems.length === 0 ? 0 : 1);
}

main().catch((error) => {
  console.log(`FAILED: ${error.stack || error}`);
  process.exit(1);
});
