// Nothing stored is lost or hidden: two tabs on one recording (the second
// shows it and takes it over only when asked; the first then stops writing),
// a 2 MB junk value beside two good recordings (each listed, the junk as
// such), storage full when the page opens (the recordings still listed and
// opened), the same start typed twice (two recordings), a 1.3-million-
// character paste followed by a computation and a fit, and a recording ended
// at once after an entry (its fit comes, nothing throws), an entry typed
// before its interval has ended (told when it is due, then stored in it), a
// deletion undone (its row alone, and only until anything else is stored),
// another tab's running recording (listed as such, never deleted here), and
// a recording continued hours later (the count typed then in its own minute),
// and minutes missed (named, marked as missed by button or "-", gaps).
//   node stored_recordings_test.cjs VELKORA.HTML MEASUREMENTS_DIR OUTPUT_DIR
'use strict';
const { checker, runParts, pageAtClock, classClockStart, enterCount, storedCounts } = require('./chromium.cjs');
const fs = require('fs');
const path = require('path');

const [pagePath, measurements, outDir] = process.argv.slice(2);
const pageUrl = `file://${path.resolve(pagePath)}`;
fs.mkdirSync(outDir, { recursive: true });
const tally = checker();
const { check } = tally;
const clockStart = classClockStart;

async function openPage(context, { full = false } = {}) {
  const page = await pageAtClock(context, clockStart, (storageFull) => {
    if (storageFull) {
      const full = function () { throw new DOMException('full', 'QuotaExceededError'); };
      Storage.prototype.setItem = full;
      IDBObjectStore.prototype.put = full;
    }
  }, full);
  await page.setViewport({ width: 1280, height: 900 });
  await page.goto(pageUrl);
  await page.waitForFunction(() => document.body.dataset.ready === 'true' && document.body.dataset.recorder === 'ready');
  return page;
}
const setClock = (page, ms) => page.evaluate((t) => { window.__clockMs = t; }, ms);
const enter = (page, k, value) => enterCount(page, clockStart, k, value);
const storedRecordings = (page) => page.evaluate(() => Object.keys(localStorage)
  .filter((k) => k.startsWith('velkora.recording.')).map((k) => localStorage.getItem(k)));
const listed = (page) => page.$$eval('#rec-saved-list li', (items) => items.map((li) => ({
  text: li.querySelector('span').textContent, buttons: [...li.querySelectorAll('button')].map((b) => b.textContent) })));

async function twoTabs(browser) {
  const context = await browser.createBrowserContext();
  const first = await openPage(context);
  await first.type('#rec-name', 'Tab eins');
  await first.click('#rec-start');
  for (let k = 0; k < 3; ++k)
    await enter(first, k, 300 + k);
  // The second tab finds the recording running: it is shown as another tab's, and taken over only when asked.
  const second = await openPage(context);
  await second.waitForFunction(() => document.body.dataset.recording === 'elsewhere', { polling: 100 });
  const said = await second.$eval('#rec-storage', (p) => p.textContent);
  check(/läuft in einem anderen Tab/.test(said) && await second.$eval('#recorder-screen', (s) => s.hidden),
        `the second tab shows that another tab records: ${said}`);
  await enter(first, 3, 303); // the first tab goes on meanwhile
  await second.bringToFront();
  await second.click('#rec-storage button');
  await second.waitForFunction(() => document.body.dataset.recording === 'here', { polling: 100 });
  await first.waitForFunction(() => document.body.dataset.recording === 'taken-over', { polling: 100 });
  const firstSays = await first.$eval('#rec-storage', (p) => p.textContent);
  check(/anderer Tab hat diese Aufnahme übernommen/.test(firstSays), `the first tab says it was taken over: ${firstSays}`);
  await enter(second, 4, 111);
  const stored = (await storedCounts(second))[0];
  check(stored === '300 301 302 303 111', `both tabs' entries are stored, none replaced: ${stored}`);
  check(first.problems.length === 0 && second.problems.length === 0,
        `two tabs: no console error: ${[...first.problems, ...second.problems].join('; ')}`);
  await context.close();
}

async function junkBesideGood(browser) {
  const context = await browser.createBrowserContext();
  let page = await openPage(context);
  // Two good recordings (the same start typed twice: two of them), then a junk value of 2 MB.
  for (const name of ['Erste', 'Zweite']) {
    await page.$eval('#rec-name', (input, v) => { input.value = v; }, name);
    await page.$eval('#rec-started-at', (input) => { input.value = '10:30'; });
    await page.click('#rec-start');
    await enter(page, 0, name === 'Erste' ? 250 : 260);
    await page.click('#rec-stop');
    await page.click('#rec-stop-yes');
    // Ended once the store says so: a reload before that may find it still marked as running.
    await page.waitForFunction(() => document.body.dataset.recording === 'ended');
    await setClock(page, clockStart);
  }
  check((await storedRecordings(page)).length === 2, 'the same start typed twice gives two recordings');
  await page.evaluate(() => localStorage.setItem('velkora.recording.junk', 'x'.repeat(2 * 1024 * 1024)));
  await page.reload();
  await page.waitForFunction(() => document.body.dataset.recorder === 'ready');
  const items = await listed(page);
  const good = items.filter((i) => /^(Erste|Zweite) – Aufnahme vom 12\.03\.2026, 10:30 \(1\)$/.test(i.text));
  const junk = items.filter((i) => /beschädigt: das ist keine Aufnahme der Seite: sie ist \d+ Bytes lang/.test(i.text));
  check(items.length === 3 && good.length === 2 && good.every((i) => i.buttons.includes('Fortsetzen')) &&
        junk.length === 1 && junk[0].buttons.join(',') === 'Als CSV,Löschen',
        `the junk is listed as such beside the two good recordings: ${JSON.stringify(items)}`);
  await page.close();
  // Storage full when the page opens: the recordings are still listed, and open.
  page = await openPage(context, { full: true });
  const full = await page.evaluate(() => ({ said: document.getElementById('rec-storage').textContent,
                                            items: document.querySelectorAll('#rec-saved-list li').length }));
  check(/Speicher des Browsers ist voll/.test(full.said) && full.items === 3,
        `with storage full the stored recordings are listed: ${JSON.stringify(full)}`);
  await page.evaluate(() => { document.getElementById('rec-saved').open = true; });
  await page.click('#rec-saved-list button[aria-label^="Öffnen: Erste"]');
  await page.waitForFunction(() => document.body.dataset.fit === 'refused' || document.body.dataset.fit === 'done');
  const reading = await page.$$eval('#reading-lines li', (items) => items.map((li) => li.textContent).join(' '));
  check(/1 Intervall/.test(reading), `a stored recording opens with storage full: ${reading}`);
  await context.close();
}

async function longPaste(browser) {
  const page = await openPage(browser.defaultBrowserContext());
  const line = `t;Impulse\n${'1'.repeat(1300000)};5\n`;
  await page.$eval('#paste', (t, v) => { t.value = v; }, line);
  await page.click('#paste-read');
  await page.waitForFunction(() => ['refused', 'done', 'failed'].includes(document.body.dataset.fit), { timeout: 60000 });
  // Then the form computes and a table is fitted, as before.
  await page.$eval('#load', (input) => { input.value = '20'; });
  await page.click('#compute');
  const result = await page.$eval('#result', (o) => o.value);
  check(/min$/.test(result), `the form computes after the long paste: ${result}`);
  await page.evaluate(() => { document.body.dataset.fit = ''; });
  await page.$eval('#paste', (t, v) => { t.value = v; },
                   fs.readFileSync(path.join(measurements, 'hand_from_zero_de.csv'), 'utf8'));
  await page.click('#paste-read');
  await page.waitForFunction(() => document.body.dataset.fit === 'done', { timeout: 60000 });
  check(page.problems.length === 0, `long paste: no console error: ${page.problems.join('; ')}`);
  await page.close();
}

// A recording ended at once after an entry (the stop pressed before its fit
// was due): the fit of every count still comes, and nothing throws.
async function endRightAfterAnEntry(browser) {
  const context = await browser.createBrowserContext();
  const page = await openPage(context);
  await page.$eval('#rec-name', (input) => { input.value = 'Gleich beendet'; });
  await page.click('#rec-start');
  // The fifth entry is the first that a fit follows.
  for (const [k, count] of [300, 280, 262, 250].entries())
    await enter(page, k, count);
  await setClock(page, clockStart + (5 * 60 + 3) * 1000);
  await page.waitForFunction(() => document.body.dataset.asked === '4', { polling: 100 });
  await page.evaluate(() => { document.body.dataset.fit = ''; });
  // The entry and the end in one task: the fit's delay has not passed.
  await page.evaluate(() => {
    document.getElementById('rec-entry').value = '241';
    document.getElementById('rec-enter').click();
    document.getElementById('rec-stop').click();
    document.getElementById('rec-stop-yes').click();
  });
  await page.waitForFunction(() => ['refused', 'done', 'failed'].includes(document.body.dataset.fit), { timeout: 20000 })
    .catch(() => {}); // a fit that never comes is told below
  const reading = await page.$$eval('#reading-lines li', (items) => items.map((li) => li.textContent).join(' '));
  check(await page.evaluate(() => document.body.dataset.fit) === 'done' && /5 Intervall/.test(reading),
        `the ended recording's five counts are fitted: ${reading.slice(0, 200)}`);
  check((await storedRecordings(page)).some((r) => /;241\b/.test(r)), 'the last count is stored');
  check(page.problems.length === 0, `ending right after an entry: no script error: ${page.problems.join('; ')}`);
  await context.close();
}

// An entry typed before its interval has ended stays in the field and is told
// when it is due; once due, Enter stores it in that interval.
async function enterBeforeTheIntervalEnds(browser) {
  const context = await browser.createBrowserContext();
  const page = await openPage(context);
  await page.$eval('#rec-name', (input) => { input.value = 'Zu früh'; });
  await page.$eval('#rec-started-at', (input) => { input.value = '10:30'; });
  await page.click('#rec-start');
  await setClock(page, clockStart + 30 * 1000);
  await page.waitForFunction(() => document.body.dataset.running === '0' && document.body.dataset.asked === '-1', { polling: 100 });
  await page.type('#rec-entry', '312');
  await page.keyboard.press('Enter');
  const early = await page.evaluate(() => ({ error: document.getElementById('rec-entry-error').textContent,
                                             field: document.getElementById('rec-entry').value,
                                             rows: document.body.dataset.recordedRows }));
  check(/^Das Intervall von 10:30 bis 10:31 ist noch nicht zu Ende: tragen Sie seine Impulse um 10:31 ein\.$/.test(early.error) &&
        early.field === '312' && early.rows !== '1', `an early entry is told when it is due: ${JSON.stringify(early)}`);
  await setClock(page, clockStart + 63 * 1000);
  await page.waitForFunction(() => document.body.dataset.asked === '0', { polling: 100 });
  check(await page.$eval('#rec-entry-error', (p) => p.textContent) === '', 'once due, the message goes');
  await page.focus('#rec-entry');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.body.dataset.recordedRows === '1', { polling: 100 });
  check((await storedCounts(page)).includes('312'), `the early entry goes into its interval once due: ${await storedCounts(page)}`);
  check(page.problems.length === 0, `an early entry: no console error: ${page.problems.join('; ')}`);
  await context.close();
}

// A deleted row comes back alone, and only while nothing else has been
// stored: a count confirmed at the question and a correction typed into the
// table end the offer, which would throw them away.
async function undoTakesBackItsRowOnly(browser) {
  const context = await browser.createBrowserContext();
  const page = await openPage(context);
  await page.$eval('#rec-name', (input) => { input.value = 'Rückgängig'; });
  await page.click('#rec-start');
  for (const [k, count] of [300, 290, 280, 270, 260].entries())
    await enter(page, k, count);
  const text = () => page.evaluate(() => localStorage.getItem(`velkora.recording.${localStorage.getItem('velkora.recording-current')}`));
  // Each step waits until what it stored is shown (the rows are shown once stored).
  const storedRows = (n) => page.waitForFunction((r) => document.body.dataset.storedRows === String(r), { polling: 50 }, n);
  const remove = async (interval, rowsAfter) => {
    const before = await text();
    const button = `#rec-rows button[aria-label="Löschen ${interval}"]`;
    await page.waitForSelector(button); // the rows are shown once stored
    await page.click(button);
    await page.waitForSelector('#rec-undo:not([hidden])');
    await storedRows(rowsAfter);
    return before;
  };
  const undoHidden = () => page.$eval('#rec-undo', (box) => box.hidden);
  // Undone at once: the text as it was, to the byte.
  const whole = await remove('10:33–10:34', 4);
  await page.click('#rec-undo-button');
  await storedRows(5);
  check(await text() === whole, 'the undone deletion: the text as it was before it');
  check(await undoHidden(), 'the undone deletion: the offer is gone');
  // A count confirmed at the question ends the offer.
  await remove('10:33–10:34', 4);
  await setClock(page, clockStart + (6 * 60 + 3) * 1000);
  await page.waitForFunction(() => document.body.dataset.asked === '5', { polling: 50 });
  await page.type('#rec-entry', '5000');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#rec-question:not([hidden])');
  await page.click('#rec-yes');
  await storedRows(5);
  check(await undoHidden(), 'a count confirmed at the question ends the offer to undo');
  // A correction typed into the table ends it too.
  await remove('10:34–10:35', 4);
  await page.waitForSelector('#rec-rows input[aria-label="Wert 10:35–10:36"]');
  await page.$eval('#rec-rows input[aria-label="Wert 10:35–10:36"]', (field) => {
    field.value = '500';
    field.dispatchEvent(new Event('change'));
  });
  await page.waitForFunction(() => document.getElementById('rec-rows').querySelector('input').value === '500', { polling: 50 });
  check(await undoHidden(), 'a correction in the table ends the offer to undo');
  const rows = (await text()).split('\n').filter((l) => /^\d/.test(l)).join(' ');
  check(rows === '0;1;300 1;2;290 2;3;280 5;6;500', `the later entries stay, the deleted rows stay deleted: ${rows}`);
  check(page.problems.length === 0, `undo: no console error: ${page.problems.join('; ')}`);
  await context.close();
}

// A recording that another tab records is listed as such, and not offered to
// delete; once that tab has ended it, it is.
async function anotherTabsRecordingStays(browser) {
  const context = await browser.createBrowserContext();
  const first = await openPage(context);
  await first.type('#rec-name', 'Nebenan');
  await first.click('#rec-start');
  await enter(first, 0, 320);
  const second = await openPage(context);
  const item = () => second.$$eval('#rec-saved-list li', (items) => items.map((li) => ({
    text: li.querySelector('span').textContent, buttons: [...li.querySelectorAll('button')].map((b) => b.textContent) }))
    .find((i) => /^Nebenan/.test(i.text)));
  const listed = await item();
  check(listed && /nimmt gerade in einem anderen Tab auf$/.test(listed.text) && !listed.buttons.includes('Löschen'),
        `the other tab's recording is listed as running there, with no delete: ${JSON.stringify(listed)}`);
  // A new recording here is begun only when asked, the running one named.
  await second.bringToFront();
  await second.click('#rec-start');
  await second.waitForSelector('#rec-start-question:not([hidden])');
  const asked = await second.$eval('#rec-start-question-text', (p) => p.textContent);
  check(/^In einem anderen Tab läuft schon eine Aufnahme\. Trotzdem eine neue beginnen\? Es läuft: Nebenan – /.test(asked),
        `a start beside the running recording asks first, naming it: ${asked}`);
  await second.click('#rec-start-no');
  check(await second.$eval('#recorder-screen', (s) => s.hidden) && (await storedRecordings(second)).length === 1,
        'nothing is begun unasked');
  await enter(first, 1, 310);
  check((await storedCounts(first)).includes('320 310'), 'the running tab goes on storing');
  await first.bringToFront();
  await first.click('#rec-stop');
  await first.click('#rec-stop-yes');
  await first.waitForFunction(() => document.body.dataset.recording === 'ended');
  await second.bringToFront(); // a tab behind another draws no frame, and its measurement waits for one
  await second.reload();
  await second.waitForFunction(() => document.body.dataset.recorder === 'ready');
  const ended = await item();
  check(ended && ended.buttons.includes('Löschen') && !/anderen Tab/.test(ended.text),
        `once ended there, it can be deleted here: ${JSON.stringify(ended)}`);
  check(first.problems.length === 0 && second.problems.length === 0,
        `another tab's recording: no console error: ${[...first.problems, ...second.problems].join('; ')}`);
  await context.close();
}

// A recording ended and continued 2 and 24 hours later: the count typed now
// goes into the interval that ended last, the ones between are said to stay
// empty, and nothing lands beside the earlier rows.
async function continuedAfterABreak(browser) {
  for (const hours of [2, 24]) {
    const context = await browser.createBrowserContext();
    const page = await openPage(context);
    await page.$eval('#rec-name', (input, v) => { input.value = v; }, `Pause ${hours}`);
    await page.click('#rec-start');
    for (const [k, count] of [300, 290, 280].entries())
      await enter(page, k, count);
    await page.click('#rec-stop');
    await page.click('#rec-stop-yes');
    const later = clockStart + hours * 3600 * 1000 + 20 * 1000; // 20 s into the running minute
    await setClock(page, later);
    const again = `#rec-saved-list button[aria-label^="Fortsetzen: Pause ${hours}"]`;
    await page.evaluate(() => { document.getElementById('rec-saved').open = true; });
    await page.waitForSelector(again);
    await page.click(again);
    const latest = hours * 60 - 1; // the minute that ended last
    await page.waitForFunction((k) => document.body.dataset.asked === String(k), { polling: 50 }, latest);
    const shown = await page.evaluate(() => ({ wanted: document.getElementById('rec-wanted').textContent,
                                               skipped: document.getElementById('rec-skipped').textContent }));
    const from = hours === 24 ? '10:29' : '12:29';
    check(shown.wanted === `Impulse von ${from} bis ${hours === 24 ? '10:30' : '12:30'}` &&
          shown.skipped === `${latest - 3} Intervalle seit 10:33 sind ohne Eintrag und bleiben leer: tragen Sie ihre Impulse in der Tabelle nach, wo sie notiert sind.`,
          `after ${hours} h the latest minute is asked for, the ones between said to stay empty: ${JSON.stringify(shown)}`);
    await page.type('#rec-entry', '120');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.body.dataset.storedRows === '4', { polling: 50 });
    const rows = (await storedRecordings(page))[0].split('\n').filter((l) => /^\d/.test(l));
    check(rows.join(' ') === `0;1;300 1;2;290 2;3;280 ${latest};${latest + 1};120`,
          `after ${hours} h the count goes into its own minute: ${rows.slice(-2).join(' ')}`);
    check(await page.$eval('#rec-skipped', (p) => p.textContent) === '', `after ${hours} h: once entered, nothing is said to be skipped`);
    check(page.problems.length === 0, `after ${hours} h: no console error: ${page.problems.join('; ')}`);
    await context.close();
  }
}

// Minutes that pass without an entry: the screen names them; one is marked
// as missed with the button, one with "-" typed, and a third entered late;
// each count stays in its own minute, the missed ones gaps, never zeros.
async function missedMinutes(browser) {
  const context = await browser.createBrowserContext();
  const page = await openPage(context);
  await page.$eval('#rec-name', (input) => { input.value = 'Verpasst'; });
  await page.click('#rec-start');
  await enter(page, 0, 300);
  // At 10:34:03 three minutes have ended without an entry.
  await setClock(page, clockStart + (4 * 60 + 3) * 1000);
  await page.waitForFunction(() => document.body.dataset.asked === '1', { polling: 50 });
  const overdue = await page.$eval('#rec-overdue', (p) => p.textContent);
  check(overdue === '3 Intervalle fehlen: 10:31–10:32, 10:32–10:33, 10:33–10:34. Tragen Sie jedes ein oder markieren Sie es als verpasst. ' +
                    'Zeigt der Zähler seinen Zählerstand, nehmen Sie besser Zählerstände auf: der Unterschied zweier Ablesungen füllt dann auch die Minuten dazwischen.',
        `the minutes without an entry are named: ${overdue}`);
  await page.click('#rec-missed');
  await page.waitForFunction(() => document.body.dataset.asked === '2', { polling: 50 });
  await page.type('#rec-entry', '-');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.body.dataset.asked === '3', { polling: 50 });
  check(await page.$eval('#rec-overdue', (p) => p.textContent) === '', 'one minute left to enter: nothing is overdue');
  await page.type('#rec-entry', '270');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.body.dataset.storedRows === '2', { polling: 50 });
  const rows = (await storedRecordings(page))[0].split('\n').filter((l) => /^\d/.test(l)).join(' ');
  check(rows === '0;1;300 1;2; 2;3; 3;4;270', `the missed minutes are gaps and the late count in its minute: ${rows}`);
  const placeholders = await page.$$eval('#rec-rows input', (fields) => fields.map((f) => f.placeholder).join(','));
  check(placeholders === ',verpasst,verpasst', `the missed rows say so: ${placeholders}`);
  check(await page.$eval('#rec-missed', (b) => b.disabled), 'with nothing due, there is nothing to mark as missed');
  // Readings of the counter's total: the same gap is bridged by the next reading, and the screen says so.
  await page.click('#rec-stop');
  await page.click('#rec-stop-yes');
  await page.waitForFunction(() => document.getElementById('recorder-screen').hidden);
  await setClock(page, clockStart + 10 * 60 * 1000);
  await page.$eval('#rec-name', (input) => { input.value = 'Zählerstände'; });
  await page.click('#rec-mode input[value="readings"]');
  await page.$eval('#rec-start-reading', (input) => { input.value = '1000'; });
  await page.click('#rec-start');
  await setClock(page, clockStart + (13 * 60 + 3) * 1000);
  await page.waitForFunction(() => document.body.dataset.asked === '0', { polling: 50 });
  const bridged = await page.$eval('#rec-overdue', (p) => p.textContent);
  check(bridged === '3 Intervalle fehlen: 10:40–10:41, 10:41–10:42, 10:42–10:43. Tragen Sie jedes ein oder markieren Sie es als verpasst. ' +
                    'Oder tragen Sie den jetzigen Zählerstand ein und markieren Sie die anderen als verpasst: der Unterschied zweier Ablesungen füllt die Minuten dazwischen.',
        `readings: the missed minutes named, and how the next reading bridges them: ${bridged}`);
  await page.click('#rec-missed');
  await page.waitForFunction(() => document.body.dataset.asked === '1', { polling: 50 });
  await page.click('#rec-missed');
  await page.waitForFunction(() => document.body.dataset.asked === '2', { polling: 50 });
  await page.type('#rec-entry', '1910');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.body.dataset.storedRows === '1', { polling: 50 });
  const readings = (await storedRecordings(page)).find((t) => /Zählerstände/.test(t)).split('\n').filter((l) => /^\d/.test(l)).join(' ');
  check(readings === '0;1000 1; 2; 3;1910', `readings: the missed minutes gaps, the reading in its minute: ${readings}`);
  check(page.problems.length === 0, `missed minutes: no console error: ${page.problems.join('; ')}`);
  await context.close();
}

runParts('stored recordings', tally, [['twoTabs', twoTabs], ['junkBesideGood', junkBesideGood],
                                      ['longPaste', longPaste], ['endRightAfterAnEntry', endRightAfterAnEntry],
                                      ['enterBeforeTheIntervalEnds', enterBeforeTheIntervalEnds],
                                      ['undoTakesBackItsRowOnly', undoTakesBackItsRowOnly],
                                      ['anotherTabsRecordingStays', anotherTabsRecordingStays],
                                      ['continuedAfterABreak', continuedAfterABreak], ['missedMinutes', missedMinutes]]);
