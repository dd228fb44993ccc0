// The hour at the counter, on a phone and on an iPad, with a clock the test
// drives: a 30-minute recording on the recording screen, the cue naming the
// right interval at every minute, a wrong entry whose message stays until it
// is mended, a typo questioned, a deletion undone, a stop and a continuation,
// a reload and a crashed tab; the screen kept on; the entry field and the
// fit's picture on the first screen at 390x844, 768x1024 and 1024x768; the
// announcements made once; axe-core with the screen open, and tap targets of
// 44 pixels. A class's hour of 60 minutes with missed ones, a sleep, a
// reload, a reopened tab, a language change and a second tab. The projector's
// view at 1920x1080 and a phone of 360x640, measured, with axe-core and tap
// targets. Then the lab report as an A4 PDF: one page and the table's.
//   node recording_screen_test.cjs VELKORA.HTML OUTPUT_DIR
'use strict';
const { checker, runParts, pageAtClock, classClockStart, enterCount } = require('./chromium.cjs');
const fs = require('fs');
const path = require('path');

const [pagePath, outDir] = process.argv.slice(2);
const pageUrl = `file://${path.resolve(pagePath)}`;
fs.mkdirSync(outDir, { recursive: true });
const tally = checker();
const { check } = tally;

// The fit's end, whichever it is, on a machine however loaded; one that is not "done" is named with what it said.
async function fitDone(page) {
  await page.waitForFunction(() => ['done', 'refused', 'failed'].includes(document.body.dataset.fit), { timeout: 240000 });
  const state = await page.evaluate(() => ({ fit: document.body.dataset.fit,
                                             said: document.getElementById('fit-summary').textContent }));
  if (state.fit !== 'done')
    throw new Error(`the fit ended ${state.fit}: ${state.said}`);
}

// The page's clock reads 10:30 local time when the test begins.
const clockStart = classClockStart;
const counts = Array.from({ length: 30 }, (_, k) => Math.round(120 + 300 * (1 - Math.exp(-k / 6)) - 3 * k));
const hhmm = (minutes) => `${String(10 + Math.floor((30 + minutes) / 60)).padStart(2, '0')}:${String((30 + minutes) % 60).padStart(2, '0')}`;

async function openPage(browser, device, clockMs, fragment = '') {
  const page = await pageAtClock(browser, clockMs, () => {
    // A screen wake lock that counts its requests, as a tablet's would be taken.
    window.__wakeLocks = 0;
    Object.defineProperty(navigator, 'wakeLock', { configurable: true, value: {
      request: async () => {
        ++window.__wakeLocks;
        return { release: async () => {}, addEventListener: () => {} };
      } } });
    // Every text the polite region is given, to count what a screen reader would say.
    window.__said = [];
    new MutationObserver(() => {
      const cue = document.getElementById('rec-cue');
      if (cue && cue.textContent && cue.textContent !== window.__said[window.__said.length - 1])
        window.__said.push(cue.textContent);
    }).observe(document, { subtree: true, childList: true, characterData: true });
  });
  await page.setViewport(device);
  await page.goto(pageUrl + fragment);
  await page.waitForFunction(() => document.body.dataset.ready === 'true' && document.body.dataset.recorder === 'ready');
  return page;
}

const setClock = (page, ms) => page.evaluate((t) => { window.__clockMs = t; }, ms);
// The clock has been read again since now: what the screen shows has been redrawn.
async function afterTicks(page, n = 2) {
  const now = await page.evaluate(() => Number(document.body.dataset.ticks || 0));
  await page.waitForFunction((t) => Number(document.body.dataset.ticks) >= t, {}, now + n);
}
const shown = (page, id) => page.$eval(`#${id}`, (e) => e.getClientRects().length > 0 && !e.closest('[hidden]'));
const storedRows = (page) => page.evaluate(() => {
  const text = localStorage.getItem(`velkora.recording.${localStorage.getItem('velkora.recording-current')}`) || '';
  return text.split('\n').filter((l) => /^\d/.test(l)).map((l) => l.split(';').map(Number));
});

async function typeEntry(page, text) {
  await page.$eval('#rec-entry', (input) => { input.value = ''; });
  await page.type('#rec-entry', text);
  await page.keyboard.press('Enter');
}

// The entry field and the fit's picture lie on the first screen, the screen scrolled to its top.
async function firstScreen(page, what) {
  const boxes = await page.evaluate(() => {
    document.getElementById('recorder-screen').scrollTop = 0;
    const box = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
    const size = (id) => parseFloat(getComputedStyle(document.getElementById(id)).fontSize);
    return { entry: box('rec-entry'), enter: box('rec-enter'), picture: box('fit-box'), rows: box('rec-rows'),
             width: innerWidth, height: innerHeight, entryText: size('rec-entry'), screenText: size('recorder-screen') };
  });
  // The count is typed in larger type than the screen's: 1.4 times it.
  check(Math.abs(boxes.entryText / boxes.screenText - 1.4) < 0.01,
        `${what}: the entry's text ${boxes.entryText} px beside the screen's ${boxes.screenText} px`);
  const inside = (b) => b.top >= 0 && b.left >= 0 && b.bottom <= boxes.height + 0.5 && b.right <= boxes.width + 0.5 &&
                        b.width > 0 && b.height > 0;
  check(inside(boxes.entry) && inside(boxes.enter), `${what}: the entry field and its button on the first screen ${JSON.stringify(boxes.entry)}`);
  check(inside(boxes.picture) && boxes.picture.height >= 250,
        `${what}: the fit's picture on the first screen ${JSON.stringify(boxes.picture)} of ${boxes.width}x${boxes.height}`);
  check(inside(boxes.rows), `${what}: the last rows on the first screen ${JSON.stringify(boxes.rows)}`);
}

// The recording screen holds the keyboard: Tab and Shift+Tab walk its
// controls (the language's choice among them) and never the page beneath.
async function keyboardStaysOnTheScreen(page, what) {
  await page.focus('#rec-entry');
  const walked = new Set();
  for (const keys of [['Tab'], ['Shift', 'Tab']])
    for (let i = 0; i < 40; ++i) {
      if (keys.length > 1)
        await page.keyboard.down(keys[0]);
      await page.keyboard.press('Tab');
      if (keys.length > 1)
        await page.keyboard.up(keys[0]);
      const at = await page.evaluate(() => {
        const e = document.activeElement;
        return { id: e.id || e.tagName, inside: !!e.closest('#recorder-screen') || e === document.body };
      });
      walked.add(at.id);
      if (!at.inside) {
        check(false, `${what}: Tab left the recording screen for ${at.id}`);
        return;
      }
    }
  check(walked.has('language') && walked.has('rec-stop'), `${what}: Tab reaches the language and the stop: ${[...walked]}`);
}

// Tap targets on a touch screen: every control a finger meets, or the label it sits in, 44 by 44 pixels.
async function tapTargets(page, scope, what) {
  const small = await page.evaluate((scope) => [...document.querySelectorAll(['button', 'input', 'summary', 'select', 'a[href]']
    .map((tag) => `${scope} ${tag}`).join(', '))]
    .filter((e) => e.getClientRects().length > 0 && !e.closest('[hidden]'))
    .map((e) => {
      const target = ['checkbox', 'radio'].includes(e.type) ? e.closest('label') || e : e;
      const b = target.getBoundingClientRect();
      return b.width < 44 || b.height < 44 ? `${e.id || e.textContent || e.type} ${Math.round(b.width)}x${Math.round(b.height)}` : '';
    }).filter(Boolean), scope);
  check(small.length === 0, `${what}: tap targets of 44 px: ${small.join(', ')}`);
}

async function axe(page, what) {
  await page.evaluate(fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8'));
  const violations = await page.evaluate(async () =>
    (await axe.run(document)).violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`));
  check(violations.length === 0, `${what}: axe-core with the recording screen open: ${violations.join('; ')}`);
}

async function hourAtTheCounter(browser, name, device, across) {
  let page = await openPage(browser, device, clockStart);
  await page.evaluate(() => { document.getElementById('practice').open = true; document.getElementById('rec-saved').open = true; });
  await tapTargets(page, '#measurement', `${name}, the measurement section`);
  // An end of loading typed five and a half hours ago is asked about once.
  await page.type('#rec-started-at', '05:00');
  await page.click('#rec-start');
  await page.waitForSelector('#rec-start-question:not([hidden])');
  const asked = await page.$eval('#rec-start-question-text', (p) => p.textContent);
  check(/^Die Beladung endete vor 5 h 30 min – wirklich\?/.test(asked), `${name}: a start long ago is asked about: ${asked}`);
  await page.click('#rec-start-no');
  check(!(await shown(page, 'recorder-screen')), `${name}: no recording begins before the answer`);
  await page.$eval('#rec-started-at', (input) => { input.value = ''; });
  await page.type('#rec-name', `${name}, Gruppe 2`);
  await page.click('#rec-start');
  check(await shown(page, 'recorder-screen'), `${name}: the recording screen opens`);
  let said = 0; // announcements before this page's
  // After a reload or a crash the recording comes back by itself, its screen open, the focus in its field.
  const resume = async () => {
    await page.waitForFunction(() => document.body.dataset.recording === 'here' &&
                               !document.getElementById('recorder-screen').hidden);
    check(await page.evaluate(() => document.activeElement.id) === 'rec-entry', `${name}: back with the focus in the field`);
  };
  for (let k = 0; k < counts.length; ++k) {
    await setClock(page, clockStart + ((k + 1) * 60 + 3) * 1000);
    await page.waitForFunction((i) => document.body.dataset.asked === String(i), {}, k);
    const cue = await page.evaluate(() => ({ wanted: document.getElementById('rec-wanted').textContent,
                                             said: document.getElementById('rec-cue').textContent }));
    check(cue.wanted === `Impulse von ${hhmm(k)} bis ${hhmm(k + 1)}` &&
          cue.said === `Intervall ${k + 1} ist zu Ende: Impulse von ${hhmm(k)} bis ${hhmm(k + 1)} eingeben.`,
          `${name}, minute ${k + 1}: the cue names its interval: ${JSON.stringify(cue)}`);
    if (k === 3) {
      // A wrong entry: its message stays beside the field while the clock runs, until it is mended.
      await typeEntry(page, '12,5');
      await afterTicks(page, 3);
      const wrong = await page.evaluate(() => ({ message: document.getElementById('rec-entry-error').textContent,
                                                 value: document.getElementById('rec-entry').value }));
      check(wrong.message === '„12,5“ ist keine ganze Zahl.' && wrong.value === '12,5',
            `${name}: a refused entry keeps its message and its text: ${JSON.stringify(wrong)}`);
      check((await storedRows(page)).length === 3, `${name}: the refused entry is not stored`);
    }
    if (k === 8) {
      // A tenfold typo is questioned once; "no" leaves it in the field to mend.
      await typeEntry(page, String(counts[k] * 10));
      await page.waitForSelector('#rec-question:not([hidden])');
      const question = await page.$eval('#rec-question-text', (p) => p.textContent);
      check(/^\d+ – wirklich\? Die letzten Werte lagen um \d+\.$/.test(question), `${name}: the typo questioned: ${question}`);
      await page.click('#rec-no');
      check((await storedRows(page)).length === 8, `${name}: the questioned typo is not stored`);
    }
    await typeEntry(page, String(counts[k]));
    await page.waitForFunction((n) => document.body.dataset.recordedRows === String(n), {}, k + 1);
    check(await page.$eval('#rec-entry-error', (p) => p.textContent === ''), `${name}: the mended entry clears the message`);
    if (k === 12) {
      // A row deleted by mistake comes back.
      await page.evaluate(() => { document.getElementById('rec-earlier').open = true; });
      await page.click('#rec-earlier-rows button[aria-label$="10:35–10:36"]');
      await page.waitForSelector('#rec-undo:not([hidden])');
      check((await storedRows(page)).length === 12, `${name}: the row is deleted`);
      await page.click('#rec-undo-button');
      await page.waitForFunction(() => document.getElementById('rec-undo').hidden);
      const rows = await storedRows(page);
      check(rows.length === 13 && rows[5][2] === counts[5], `${name}: the deletion undone: ${rows[5]}`);
      await page.evaluate(() => { document.getElementById('rec-earlier').open = false; });
    }
    if (k === 15) {
      // Ending asks; an ended recording is continued from the list.
      await page.click('#rec-stop');
      await page.waitForSelector('#rec-stop-question:not([hidden])');
      check(await shown(page, 'recorder-screen'), `${name}: the recording runs until the question is answered`);
      await page.click('#rec-stop-yes');
      await page.waitForFunction(() => document.getElementById('recorder-screen').hidden);
      await page.evaluate(() => { document.getElementById('rec-saved').open = true; });
      const again = `#rec-saved-list button[aria-label^="Fortsetzen: ${name},"]`;
      await page.waitForSelector(again); // listed once the store has answered
      await page.click(again);
      await page.waitForFunction(() => !document.getElementById('recorder-screen').hidden);
      check((await storedRows(page)).length === 16, `${name}: the continued recording holds its 16 rows`);
    }
    if (k === 20) {
      said += (await page.evaluate(() => window.__said.length));
      await page.reload();
      await page.waitForFunction(() => document.body.dataset.recorder === 'ready');
      await resume();
    }
    if (k === 25) {
      said += (await page.evaluate(() => window.__said.length));
      const session = await page.createCDPSession();
      const crashed = new Promise((resolve) => page.once('error', resolve));
      session.send('Page.crash').catch(() => {});
      await crashed;
      page = await openPage(browser, device, clockStart + ((k + 1) * 60 + 10) * 1000);
      await resume();
    }
    if (k === 10) {
      await fitDone(page);
      await firstScreen(page, `${name} ${device.width}x${device.height}`);
      if (across) {
        await page.setViewport(across);
        await afterTicks(page, 2);
        await firstScreen(page, `${name} turned, ${across.width}x${across.height}`);
        await page.setViewport(device);
      }
    }
  }
  const rows = await storedRows(page);
  check(rows.length === 30 && rows.every(([a, b, n], k) => a === k && b === k + 1 && n === counts[k]),
        `${name}: the stored recording holds the 30 counts in their minutes: ${rows.slice(0, 3)}`);
  const wake = await page.evaluate(() => ({ locks: window.__wakeLocks, state: document.body.dataset.wakeLock }));
  check(wake.locks >= 1 && wake.state === 'held', `${name}: the screen's wake lock is taken: ${JSON.stringify(wake)}`);
  // A minute passes: said once when it ends, not at each tick.
  said += await page.evaluate(() => window.__said.length);
  check(said <= 2 * 30 + 6, `${name}: the live region spoke ${said} times in 30 minutes`);
  await fitDone(page);
  await page.screenshot({ path: path.join(outDir, `recording-${device.width}x${device.height}.png`) });
  await tapTargets(page, '#recorder-screen', name);
  await keyboardStaysOnTheScreen(page, name);
  await axe(page, name);
  check(page.problems.length === 0, `${name}: no console error and no request: ${page.problems.join('; ')}`);
  await page.close();
}

// What the screen shows of a recording and its fit: the boxes and type sizes
// of the cue, the field and the picture, the picture's layout scale and its
// texts' cells (device pixels), and whatever reaches past the screen's side.
const screenSurvey = () => {
  const box = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
  const size = (id) => parseFloat(getComputedStyle(document.getElementById(id)).fontSize);
  const chart = document.getElementById('fit-chart');
  const screen = document.getElementById('recorder-screen');
  const past = [...screen.querySelectorAll('*')].filter((e) => e.getClientRects().length > 0 &&
    e.getBoundingClientRect().right > innerWidth + 0.5).map((e) => e.id || e.tagName);
  return { width: innerWidth, height: innerHeight, ratio: devicePixelRatio, wanted: box('rec-wanted'), countdown: box('rec-countdown'),
           entry: box('rec-entry'), enter: box('rec-enter'), stop: box('rec-stop'), entryRow: box('rec-entry-row'), picture: box('fit-box'), wantedText: size('rec-wanted'),
           countdownText: size('rec-countdown'), scale: Number(chart.dataset.scale), canvas: [chart.width, chart.height],
           cells: JSON.parse(chart.dataset.textCells || '[]'), sideways: screen.scrollWidth > screen.clientWidth, past,
           address: location.hash, projector: document.getElementById('projector').checked };
};
const cellsInside = (s) => s.cells.every(([x, y, w, h]) => x >= 0 && y >= 0 && x + w <= s.canvas[0] && y + h <= s.canvas[1]);

// The projector's view, asked for by a link, at 1920x1080: the count wanted and
// the countdown at least 6 % of the screen's height, the chart's labels at
// least 24 pixels, its points and lines twice as large, the picture on the
// screen's full height; the choice turned off and on again, kept over a
// reload; the result on the page in the same type. Then a phone of 360x640:
// the field and the picture's upper part on the first screen.
async function roomAndPhone(browser) {
  const counts = [310, 402, 455, 470, 466, 450];
  const record = async (context, device, fragment) => {
    const page = await openPage(context, device, clockStart, fragment);
    await page.type('#rec-name', 'Gruppe 4');
    await page.click('#rec-start');
    for (const [k, count] of counts.entries())
      await enterCount(page, clockStart, k, count);
    await fitDone(page);
    await page.waitForFunction(() => document.getElementById('fit-chart').width > 0);
    return page;
  };
  const room = await browser.createBrowserContext();
  let page = await record(room, { width: 1920, height: 1080 }, '#ansicht=projektor');
  let s = await page.evaluate(screenSurvey);
  const least = 0.06 * s.height;
  check(s.projector && s.wantedText >= least && s.countdownText >= least && s.countdown.height >= least,
        `projector: the count wanted ${s.wantedText} px and the countdown ${s.countdownText} px, at least ${least} px`);
  check(s.scale >= 2 && s.cells.length > 0 && s.cells.every(([, , , h]) => h / s.ratio >= 24) && cellsInside(s),
        `projector: the chart drawn at ${s.scale} times, its labels of 24 px and more, inside it: ${JSON.stringify(s.cells.slice(0, 3))}`);
  check(s.picture.top < 0.1 * s.height && s.picture.bottom >= 0.97 * s.height && s.picture.bottom <= s.height,
        `projector: the picture on the screen's full height: ${JSON.stringify(s.picture)}`);
  check(s.entry.bottom <= s.height && s.stop.bottom <= s.height && !s.sideways && s.past.length === 0,
        `projector: the field and the stop on the screen, nothing past its side: ${s.past.join(', ')}`);
  check(/;ansicht=projektor$/.test(s.address), `projector: the address carries the view: ${s.address}`);
  await page.screenshot({ path: path.join(outDir, 'recording-projector-1920x1080.png') });
  await axe(page, 'projector');
  // Turned off on the screen's head: the page's own sizes; on again: remembered and kept over a reload.
  await page.click('#rec-head #projector');
  await page.waitForFunction(() => Number(document.getElementById('fit-chart').dataset.scale) < 1.5);
  s = await page.evaluate(screenSurvey);
  check(s.wantedText < least && !/ansicht/.test(s.address), `projector off: the page's sizes and address: ${s.wantedText} px, ${s.address}`);
  await page.click('#rec-head #projector');
  await page.waitForFunction(() => Number(document.getElementById('fit-chart').dataset.scale) >= 2);
  await page.evaluate(() => { history.replaceState(null, '', location.pathname); }); // the view no longer in the link
  await page.reload();
  await page.waitForFunction(() => document.body.dataset.recording === 'here' && document.body.dataset.fit === 'done');
  await page.waitForFunction(() => Number(document.getElementById('fit-chart').dataset.scale) >= 2);
  s = await page.evaluate(screenSurvey);
  check(s.projector && s.wantedText >= least, `projector: the choice kept over a reload: ${s.wantedText} px`);
  // The result on the page: its type and its picture as large.
  await page.click('#rec-show-page');
  await page.waitForFunction(() => document.getElementById('recorder-screen').hidden);
  const result = await page.evaluate(() => ({ text: parseFloat(getComputedStyle(document.getElementById('fit-summary')).fontSize),
                                              section: parseFloat(getComputedStyle(document.getElementById('measurement')).fontSize),
                                              scale: Number(document.getElementById('fit-chart').dataset.scale),
                                              sideways: document.documentElement.scrollWidth > innerWidth }));
  check(result.section >= 0.024 * 1080 - 0.5 && result.text >= 20 && result.scale >= 2 && !result.sideways,
        `projector: the result on the page in large type: ${JSON.stringify(result)}`);
  check(page.problems.length === 0, `projector: no console error: ${page.problems.join('; ')}`);
  await room.close();

  const phone = await browser.createBrowserContext();
  page = await record(phone, { width: 360, height: 640, ...touch }, '');
  s = await page.evaluate(() => { document.getElementById('recorder-screen').scrollTop = 0; return null; })
    .then(() => page.evaluate(screenSurvey));
  const onScreen = Math.min(s.picture.bottom, s.height) - s.picture.top;
  check(s.entry.bottom <= s.height && s.enter.bottom <= s.height && s.enter.right <= s.width,
        `phone: the field and its button on the first screen: ${JSON.stringify(s.entry)}`);
  check(s.picture.top >= s.entryRow.bottom && s.picture.top - s.entryRow.bottom < 40 && onScreen >= 0.4 * s.picture.height,
        `phone: the picture's upper part right below the field on the first screen: ${JSON.stringify(s.picture)}`);
  check(!s.sideways && s.past.length === 0 && cellsInside(s), `phone: nothing past the screen's side: ${s.past.join(', ')}`);
  await page.screenshot({ path: path.join(outDir, 'recording-360x640.png') });
  await tapTargets(page, '#recorder-screen', 'phone at 360x640');
  check(page.problems.length === 0, `phone: no console error: ${page.problems.join('; ')}`);
  await phone.close();
}

const touch = { isMobile: true, hasTouch: true, deviceScaleFactor: 2 };

// A class's hour on a driven clock: 60 one-minute intervals and all that
// befalls them. A minute missed and marked as missed, three missed and
// entered late, the tablet asleep for 20 minutes, a reload, the tab closed and
// opened again, the language changed, and a second tab whose start is
// answered "no". Every count lands in its own minute, the marked one a gap;
// after each return the recording screen is back with the focus in its field;
// nothing is begun unasked.
async function classHour(browser) {
  const context = await browser.createBrowserContext();
  const device = { width: 1024, height: 768 };
  const count = (k) => 420 - 3 * k;
  const clockAt = (k, seconds = 3) => clockStart + ((k + 1) * 60 + seconds) * 1000; // seconds after minute k ends
  const rows = []; // the stored recording's rows as they should read
  let page = await openPage(context, device, clockStart);
  await page.type('#rec-name', 'Stunde');
  await page.click('#rec-start');
  const asked = (k) => page.waitForFunction((i) => document.body.dataset.asked === String(i), { polling: 50 }, k);
  const type = async (text) => {
    await page.$eval('#rec-entry', (input) => { input.value = ''; });
    await page.type('#rec-entry', text);
    await page.keyboard.press('Enter');
  };
  const entries = () => rows.filter((r) => !r.endsWith(';')).length;
  const enterAsked = async (k) => {
    await asked(k);
    await type(String(count(k)));
    rows.push(`${k};${k + 1};${count(k)}`);
    await page.waitForFunction((n) => document.body.dataset.storedRows === String(n), { polling: 50 }, entries());
  };
  const minute = async (k) => {
    await setClock(page, clockAt(k));
    await enterAsked(k);
  };
  // Back after a reload, a reopened tab or a language change: the screen by itself, the focus in its field.
  const back = async (what) => {
    await page.waitForFunction(() => document.body.dataset.recording === 'here' &&
                               !document.getElementById('recorder-screen').hidden &&
                               document.activeElement === document.getElementById('rec-entry'), { polling: 50 });
    check(await page.evaluate(() => document.getElementById('rec-title').textContent.startsWith('Stunde')),
          `the hour, ${what}: the running recording is back`);
  };
  const overdue = () => page.$eval('#rec-overdue', (p) => p.textContent);
  for (let k = 0; k < 3; ++k)
    await minute(k);
  // Minute 3 passes without an entry: at the end of minute 4 both are named; 3 is marked as missed.
  await setClock(page, clockAt(4));
  await asked(3);
  check((await overdue()).startsWith('2 Intervalle fehlen: 10:33–10:34, 10:34–10:35. Tragen Sie jedes ein oder markieren Sie es als verpasst. '),
        `the hour: the two minutes without an entry named: ${await overdue()}`);
  await page.click('#rec-missed');
  rows.push('3;4;');
  await enterAsked(4);
  for (let k = 5; k < 7; ++k)
    await minute(k);
  // Minutes 7 to 9 pass without an entry; their counts, noted on paper, are entered one after another.
  await setClock(page, clockAt(9));
  await asked(7);
  check(/^3 Intervalle fehlen: 10:37–10:38, 10:38–10:39, 10:39–10:40\./.test(await overdue()),
        `the hour: three minutes overdue: ${await overdue()}`);
  for (let k = 7; k < 10; ++k)
    await enterAsked(k);
  for (let k = 10; k < 15; ++k)
    await minute(k);
  // Asleep from 10:45 to 11:05: the latest minute is asked for; the 19 between stay gaps, and are said to.
  await setClock(page, clockAt(34));
  await asked(34);
  const woken = await page.evaluate(() => ({ wanted: document.getElementById('rec-wanted').textContent,
                                             skipped: document.getElementById('rec-skipped').textContent }));
  check(woken.wanted === 'Impulse von 11:04 bis 11:05' && /^19 Intervalle seit 10:45 sind ohne Eintrag und bleiben leer/.test(woken.skipped),
        `the hour, after 20 minutes asleep: ${JSON.stringify(woken)}`);
  await enterAsked(34);
  for (let k = 35; k < 40; ++k)
    await minute(k);
  await setClock(page, clockAt(39, 30));
  await page.reload();
  await back('after a reload');
  await minute(40);
  for (let k = 41; k < 45; ++k)
    await minute(k);
  await page.close();
  page = await openPage(context, device, clockAt(44, 20));
  await back('in a tab opened again');
  for (let k = 45; k < 50; ++k)
    await minute(k);
  await page.select('#language', 'en');
  await page.waitForFunction(() => document.documentElement.lang === 'en' && document.body.dataset.recorder === 'ready');
  await back('in English');
  await setClock(page, clockAt(50));
  await asked(50);
  check(await page.$eval('#rec-wanted', (p) => p.textContent) === 'Counts from 11:20 to 11:21',
        'the hour: the cue in English');
  await enterAsked(50);
  for (let k = 51; k < 55; ++k)
    await minute(k);
  // A second tab: it shows the recording as another tab's, and begins none unless asked and answered yes.
  const second = await openPage(context, device, clockAt(54, 30));
  await second.waitForFunction(() => document.body.dataset.recording === 'elsewhere', { polling: 50 });
  await second.click('#rec-start');
  await second.waitForSelector('#rec-start-question:not([hidden])');
  const question = await second.$eval('#rec-start-question-text', (p) => p.textContent);
  check(/Stunde/.test(question), `the hour: a second start names the running recording: ${question}`);
  await second.click('#rec-start-no');
  check(await second.$eval('#recorder-screen', (e) => e.hidden), 'the hour: the second tab begins nothing');
  await second.close();
  await page.bringToFront();
  for (let k = 55; k < 60; ++k)
    await minute(k);
  const recordings = await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith('velkora.recording.'))
    .map((k) => localStorage.getItem(k).split('\n').filter((l) => /^\d/.test(l)).join(' ')));
  check(recordings.length === 1, `the hour: one recording, nothing begun unasked: ${recordings.length}`);
  check(recordings[0] === rows.join(' '), `the hour: every count in its own minute:\n  ${recordings[0]}\n  ${rows.join(' ')}`);
  check(page.problems.length === 0, `the hour: no console error: ${page.problems.join('; ')}`);
  await context.close();
}

// The lab report of 60 rows: an A4 PDF of one page and the table's, the picture whole, no control printed.
async function labReport(browser) {
  const page = await openPage(browser, { width: 1280, height: 900 }, clockStart);
  const csv = `Beginn (min);Ende (min);Impulse\n${Array.from({ length: 60 }, (_, k) =>
    `${k};${k + 1};${Math.round(15 + 480 * (Math.exp(-k / 38.7) - Math.exp(-(k + 2) / 4.4)))}`).join('\n')}\n`;
  await page.$eval('#paste', (t, v) => { t.value = v; }, csv);
  await page.click('#paste-read');
  await fitDone(page);
  await page.evaluate(() => window.dispatchEvent(new Event('beforeprint')));
  await page.emulateMediaType('print');
  const layout = await page.evaluate(() => {
    const mm = 96 / 25.4;
    window.scrollTo(0, 0); // the boxes as the first page has them
    const picture = document.getElementById('report-picture').getBoundingClientRect();
    const controls = [...document.querySelectorAll('button, input, select, textarea, summary, canvas:not(#report-picture)')]
      .filter((e) => e.getClientRects().length > 0).map((e) => e.id || e.tagName);
    const tableTop = document.getElementById('report-table-heading').getBoundingClientRect().top;
    return { picture: picture.toJSON(), controls, pageWidth: (210 - 30) * mm, pageHeight: (297 - 28) * mm, tableTop,
             rows: document.querySelectorAll('#report-tables tbody tr').length,
             title: document.getElementById('report-title').textContent,
             result: document.getElementById('report-result').textContent };
  });
  check(layout.picture.left >= 0 && layout.picture.right <= layout.pageWidth + 1 && layout.picture.top >= 0 &&
        layout.picture.bottom <= layout.pageHeight && Math.abs(layout.picture.width - 180 * 96 / 25.4) < 2,
        `the report's picture lies whole on the first page at 180 mm: ${JSON.stringify(layout.picture)}`);
  check(layout.controls.length === 0, `no control is printed: ${layout.controls.join(', ')}`);
  check(layout.rows === 60 && /^Laborbericht/.test(layout.title) && /^Beladungszeit/.test(layout.result),
        `the report has its title, result and 60 rows: ${JSON.stringify({ rows: layout.rows, title: layout.title })}`);
  const picturePixels = await page.$eval('#report-picture', (c) => [c.width, c.height]);
  check(picturePixels[0] >= 2000, `the picture is drawn for the paper's resolution: ${picturePixels}`);
  const pdfFile = path.join(outDir, 'lab-report.pdf');
  await page.pdf({ path: pdfFile, format: 'A4', printBackground: true, preferCSSPageSize: true });
  const pdf = fs.readFileSync(pdfFile, 'latin1');
  const pages = (pdf.match(/\/Type\s*\/Page[^s]/g) || []).length;
  check(pages === 2, `the A4 report of 60 rows has its page and the table's: ${pages} pages`);
  await page.screenshot({ path: path.join(outDir, 'lab-report-print.png'), fullPage: true });
  check(page.problems.length === 0, `report: no console error: ${page.problems.join('; ')}`);
  await page.close();
}

runParts('recording screen and lab report', tally, [
  ['7b at 390x844', async (browser) => hourAtTheCounter(await browser.createBrowserContext(), '7b', { width: 390, height: 844, ...touch }, null)],
  ['8a at 768x1024, turned to 1024x768', async (browser) => hourAtTheCounter(await browser.createBrowserContext(), '8a', { width: 768, height: 1024, ...touch },
                                                                       { width: 1024, height: 768, ...touch, isLandscape: true })],
  ['class hour', classHour], ['projector and phone', roomAndPhone], ['lab report', labReport]]);
