// The first chart of two pages, timed alternately in one browser: from the
// start of navigation to the first frame whose chart holds the curve's blue,
// as a class sees it appear. Each load is a new tab at 1366 x 768; the pages
// take turns so that whatever else the machine does falls on both alike.
// Twice: on a device that has opened the page before (one browser profile,
// as a school's Chromebook), and on one that never has (a fresh profile for
// each load: nothing kept, nothing compiled before).
//   node first_chart_bench.cjs BASELINE.HTML PAGE.HTML [LOADS]
// Prints each page's median and spread and the ratio of the medians.
'use strict';
const { launchChromium } = require('./chromium.cjs');
const path = require('path');

// In the page before its own scripts: after each drawing into the chart, the
// next frame looks for the curve's blue, once the chart can be seen.
function watchForTheCurve() {
  const put = CanvasRenderingContext2D.prototype.putImageData;
  let drawn = false;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    put.apply(this, args);
    if (this.canvas.id === 'chart')
      drawn = true;
  };
  const holdsBlue = (canvas) => {
    if (canvas.width === 0 || canvas.height === 0 || getComputedStyle(canvas).visibility !== 'visible')
      return false;
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    for (let i = 0; i < pixels.length; i += 4)
      if (pixels[i] === 0 && pixels[i + 1] === 0 && pixels[i + 2] === 255)
        return true;
    return false;
  };
  // The time is that of the frame's callbacks: the frame's own timestamp can
  // lie tens of milliseconds earlier, where a long task delayed the frame.
  const look = () => {
    const canvas = document.getElementById('chart');
    if (drawn && canvas && holdsBlue(canvas)) {
      window.velkoraCurveSeen = performance.mark('velkora-curve-seen').startTime;
      return;
    }
    requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
}

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const quantile = (v, q) => [...v].sort((a, b) => a - b)[Math.min(v.length - 1, Math.floor(q * v.length))];

async function firstChart(browser, file, fresh) {
  const context = fresh ? await browser.createBrowserContext() : browser.defaultBrowserContext();
  const page = await context.newPage();
  try {
    await page.setViewport({ width: 1366, height: 768 });
    await page.evaluateOnNewDocument(watchForTheCurve);
    await page.goto('file://' + path.resolve(file));
    await page.waitForFunction(() => window.velkoraCurveSeen !== undefined, { polling: 'mutation', timeout: 60000 })
      .catch(() => page.waitForFunction(() => window.velkoraCurveSeen !== undefined, { timeout: 60000 }));
    return await page.evaluate(() => window.velkoraCurveSeen);
  } finally {
    await (fresh ? context.close() : page.close());
  }
}

async function main() {
  const [baseline, current, loadsText] = process.argv.slice(2);
  if (!baseline || !current) {
    console.log('usage: node first_chart_bench.cjs BASELINE.HTML PAGE.HTML [LOADS]');
    process.exit(2);
  }
  const loads = Number(loadsText || 15);
  const browser = await launchChromium();
  const modes = [['opened before', false], ['never opened', true]];
  const times = new Map(modes.map(([mode]) => [mode, { baseline: [], current: [] }]));
  try {
    for (const [mode, fresh] of modes) {
      // One load of each first: the browser's own start-up is not the page's.
      await firstChart(browser, baseline, fresh);
      await firstChart(browser, current, fresh);
      for (let k = 0; k < loads; ++k) {
        times.get(mode).baseline.push(await firstChart(browser, baseline, fresh));
        times.get(mode).current.push(await firstChart(browser, current, fresh));
      }
    }
  } finally {
    await browser.close();
  }
  for (const [mode] of modes) {
    const t = times.get(mode);
    for (const [name, file] of [['baseline', baseline], ['current', current]]) {
      const v = t[name];
      console.log(`${mode}, ${name} ${file}: median ${median(v).toFixed(1)} ms, quartiles ` +
                  `${quantile(v, 0.25).toFixed(1)}-${quantile(v, 0.75).toFixed(1)} ms, fastest ` +
                  `${Math.min(...v).toFixed(1)} ms (${v.length} loads)`);
    }
    console.log(`${mode}: first chart, current / baseline ${(median(t.current) / median(t.baseline)).toFixed(2)} by medians`);
  }
}

if (require.main === module)
  main().catch((error) => {
    console.log(`FAILED: ${error && error.stack ? error.stack : error}`);
    process.exit(1);
  });

module.exports = { watchForTheCurve };
