// The page at the sizes of the devices it is for, from a phone to a wall
// screen, upright and across, at pixel ratios 1 to 3: every text of every
// chart lies inside its canvas, no two texts of a chart cover each other, no
// control covers another, nothing scrolls sideways, nothing moves under a
// finger while the page starts and draws its map, and on a phone the chart,
// the fields and the button are seen in the first screen. A screenshot of
// each size is kept.
//   node page_sizes_test.cjs VELKORA.HTML OUTPUT-FOLDER
'use strict';
const { launchChromium, watchForProblems, checker } = require('./chromium.cjs');
const fs = require('fs');
const path = require('path');

const [pagePath, outDir] = process.argv.slice(2);
const pageUrl = 'file://' + path.resolve(pagePath);
fs.mkdirSync(outDir, { recursive: true });

const tally = checker();
const { check } = tally;

// Phones, tablets upright and across, laptops, a projector and a wall screen.
const sizes = [[320, 480], [360, 640], [390, 844], [640, 360], [768, 1024], [1024, 768], [1366, 768],
               [1920, 1080], [2560, 1440]];
const ratiosAt = { '360x640': [2, 3], '768x1024': [2, 3], '1366x768': [2, 3], '1920x1080': [2] };
// The phones, upright and across: there the chart, the fields and the button must fit the first screen.
const firstScreen = new Set(['360x640', '390x844', '640x360']);

const handTable = fs.readFileSync(path.join(__dirname, '..', 'measurements', 'hand_from_zero_de.csv'), 'utf8');

const overlap = (a, b) => a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3];

// What the page shows: each canvas's device size and text cells, the boxes of the controls, the scrolling.
const survey = () => {
  const canvases = [...document.querySelectorAll('canvas')].filter((c) => c.getClientRects().length > 0).map((c) => ({
    id: c.id, width: c.width, height: c.height, cells: JSON.parse(c.dataset.textCells || '[]'),
  }));
  const controls = [...document.querySelectorAll('#controls > *, h1, #chain, #chart-box, #map-box, #halflife-box')]
    .filter((e) => e.getClientRects().length > 0)
    .map((e) => { const r = e.getBoundingClientRect(); return { id: e.id || e.tagName, box: [r.left, r.top, r.width, r.height] }; });
  const button = document.getElementById('compute').getBoundingClientRect();
  return {
    canvases, controls, buttonBottom: button.bottom, innerWidth: window.innerWidth, innerHeight: window.innerHeight,
    scrollWidth: document.documentElement.scrollWidth,
  };
};

async function checkSize(browser, width, height, ratio) {
  const name = `${width}x${height}${ratio === 1 ? '' : `@${ratio}`}`;
  const page = await browser.newPage();
  const problems = [];
  watchForProblems(page, problems);
  await page.setViewport({ width, height, deviceScaleFactor: ratio });
  // Every shift of what is seen that no input caused, with what moved.
  await page.evaluateOnNewDocument(() => {
    window.shifts = [];
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries())
        if (!entry.hadRecentInput)
          window.shifts.push(`${entry.value.toFixed(4)} (${entry.sources.map((s) => s.node && (s.node.id || s.node.nodeName))})`);
    }).observe({ type: 'layout-shift', buffered: true });
  });
  await page.goto(pageUrl);
  await page.waitForFunction(() => document.body.dataset.ready === 'true', { polling: 'mutation' });
  await page.waitForFunction(() => document.body.dataset.map === 'ready', { timeout: 60000, polling: 'mutation' });
  // The frame that shows the map done, where a shift would be seen.
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  const shifts = await page.evaluate(() => window.shifts);
  check(shifts.length === 0, `${name}: the page moves while it starts: ${shifts.join(', ')}`);
  // A pupil's table in the measurement section, fitted, so that its picture is there too.
  await page.$eval('#paste', (t, text) => { t.value = text; }, handTable);
  await page.click('#paste-read');
  await page.waitForFunction(() => document.body.dataset.fit === 'done', { timeout: 60000, polling: 'mutation' });
  // The frame after the map, which draws it, and one more for the resize observers.
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  const s = await page.evaluate(survey);

  check(s.scrollWidth <= s.innerWidth, `${name}: the page scrolls sideways (${s.scrollWidth} > ${s.innerWidth})`);
  for (const canvas of s.canvases) {
    check(canvas.cells.length > 0, `${name}: ${canvas.id} has no texts`);
    for (const [x, y, w, h] of canvas.cells)
      check(x >= 0 && y >= 0 && x + w <= canvas.width && y + h <= canvas.height,
            `${name}: a text of ${canvas.id} at ${x},${y} (${w}x${h}) leaves its ${canvas.width}x${canvas.height} canvas`);
    // Only texts with glyphs: a cell of no width covers nothing.
    const cells = canvas.cells.filter(([, , w, h]) => w > 0 && h > 0);
    for (let i = 0; i < cells.length; ++i)
      for (let j = i + 1; j < cells.length; ++j)
        check(!overlap(cells[i], cells[j]), `${name}: texts of ${canvas.id} at ${cells[i]} and ${cells[j]} overlap`);
  }
  for (let i = 0; i < s.controls.length; ++i)
    for (let j = i + 1; j < s.controls.length; ++j)
      check(!overlap(s.controls[i].box, s.controls[j].box),
            `${name}: ${s.controls[i].id} and ${s.controls[j].id} overlap`);
  if (firstScreen.has(`${width}x${height}`))
    check(s.buttonBottom <= s.innerHeight, `${name}: the button ends at ${s.buttonBottom}, below the first screen`);
  check(problems.length === 0, `${name}: ${problems.join('; ')}`);
  await page.screenshot({ path: path.join(outDir, `sizes-${name}.png`), fullPage: true });
  await page.close();
}

async function main() {
  const browser = await launchChromium();
  try {
    for (const [width, height] of sizes)
      for (const ratio of [1, ...(ratiosAt[`${width}x${height}`] || [])])
        await checkSize(browser, width, height, ratio);
  } finally {
    await browser.close();
  }
  if (tally.failures > 0) {
    console.log(`${tally.failures} failure(s)`);
    process.exit(1);
  }
  console.log(`the page at ${sizes.length} sizes: every chart's texts whole and apart, nothing overlapping`);
}

main().catch((error) => {
  console.log(`FAILED: ${error.stack || error}`);
  process.exit(1);
});
