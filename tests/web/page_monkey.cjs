// Random use of the page from a fixed seed for a bounded time: taps anywhere,
// keys, pasted texts (NUL bytes included), "Rechnen", the dialog's answers,
// taps, hovers and keys on the map, resizes and pixel ratios. Fails on a console error, an uncaught exception,
// or a page that does not answer within 5 s.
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

async function main() {
  // A page that hangs fails the run instead of holding it.
  const browser = await launchChromium({ protocolTimeout: 15000 });
  const problems = [];
  let actions = 0, dialogs = 0, mapActions = 0;
  try {
    const page = await browser.newPage();
    watchForProblems(page, problems);
    await page.setViewport({ width: 1024, height: 768, deviceScaleFactor: 1, hasTouch: true });
    await page.goto('file://' + path.resolve(pagePath));
    await page.waitForFunction(() => document.body.dataset.ready === 'true');
    let viewport = { width: 1024, height: 768 };
    const end = Date.now() + seconds * 1000;
    while (Date.now() < end && problems.length === 0) {
      const open = await page.$eval('#error-dialog', (d) => d.open);
      const choice = random();
      if (open && choice < 0.7) {
        ++dialogs;
        const answer = pick(['Enter', 'Escape', 'ok', 'abort', 'Space']);
        if (answer === 'ok' || answer === 'abort')
          await page.click(`#error-${answer}`);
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
          await page.click('#compute');
      } else if (choice < 0.88) {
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
    // The map's workers went on beside it all and delivered.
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
  console.log(`seed ${seedText}: ${actions} actions, ${dialogs} dialog answers, ${mapActions} on the map in ${seconds} s, ` +
              `${problems.length} problems`);
  process.exit(problems.length === 0 ? 0 : 1);
}

main().catch((error) => {
  console.log(`FAILED: ${error.stack || error}`);
  process.exit(1);
});
