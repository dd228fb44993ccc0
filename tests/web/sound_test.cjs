// Counting by sound in Debian's Chromium, from file://: a sound recording
// opened in the page gives velkora-sim's fit of the same file (the same
// clicks, to the bit), its FLAC and Ogg as the browser decodes them nearly
// the same counts, a long one can be cancelled, a cut-off one and a wrong
// setting are named, and a browser without a microphone says so. Then a fake
// microphone plays a counter at 600 clicks a minute: a background measured
// and taken into the fit's field, two minutes into a recording of 10-s
// intervals, each interval's count entered and stored with its live time,
// and a reload and a crashed tab that say counting stopped and offer to go on.
// A microphone of digital silence is said at once, and its intervals are gaps.
//   node sound_test.cjs VELKORA.HTML VELKORA-SIM OUTPUT-FOLDER SOUND-CONVERT
'use strict';
const { launchChromium, watchForProblems, checker, germanSim } = require('./chromium.cjs');
const { spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');

const [pagePath, simPath, outDir, convertPath] = process.argv.slice(2);
const pageUrl = 'file://' + path.resolve(pagePath);
fs.mkdirSync(outDir, { recursive: true });
const tally = checker();
const { check } = tally;

function sim(args) {
  const r = spawnSync(simPath, args, { env: germanSim, encoding: 'utf8', maxBuffer: 1 << 26 });
  if (r.status !== 0)
    throw new Error(`velkora-sim ${args.join(' ')}: ${r.stderr}`);
  return r.stdout;
}

// A WAV of 16-bit mono samples, as the test needs it cut.
function wav(samples, rate) {
  const header = Buffer.alloc(44);
  header.write('RIFF', 0);
  header.writeUInt32LE(36 + samples.length, 4);
  header.write('WAVEfmt ', 8);
  header.writeUInt32LE(16, 16);
  header.writeUInt16LE(1, 20);
  header.writeUInt16LE(1, 22);
  header.writeUInt32LE(rate, 24);
  header.writeUInt32LE(rate * 2, 28);
  header.writeUInt16LE(2, 32);
  header.writeUInt16LE(16, 34);
  header.write('data', 36);
  header.writeUInt32LE(samples.length, 40);
  return Buffer.concat([header, samples]);
}

async function openPage(browser) {
  const page = await browser.newPage();
  page.problems = [];
  watchForProblems(page, page.problems);
  // The browser's Swiss German (launchChromium): German texts, numbers with the point.
  await page.setViewport({ width: 1280, height: 900, deviceScaleFactor: 1 });
  await page.goto(pageUrl);
  await page.waitForFunction(() => document.body.dataset.ready === 'true' && document.body.dataset.recorder === 'ready');
  return page;
}

async function openSound(page, file) {
  await page.evaluate(() => { document.body.dataset.sound = ''; document.body.dataset.fit = ''; });
  await (await page.$('#open-file')).uploadFile(file);
}

const soundState = (page) => page.waitForFunction(() => ['counted', 'refused', 'cancelled'].includes(document.body.dataset.sound),
                                                  { timeout: 120000 }).then(() => page.evaluate(() => ({
  state: document.body.dataset.sound, message: document.getElementById('sound-message').textContent })));

async function soundFiles(browser) {
  const page = await openPage(browser);
  // The practice data's clicks: the page's fit is velkora-sim's fit of the same recording.
  const recording = path.join(outDir, 'practice.wav');
  sim(['--counts', path.join(outDir, 'practice.csv'), '--sound', recording, '--click', 'beep', '--seed', '3',
       '--', '10', '20', '10']);
  await openSound(page, recording);
  const counted = await soundState(page);
  check(counted.state === 'counted' && /Klicks in 20 Intervallen von 60 s gezählt/.test(counted.message),
        `a recording is counted: ${JSON.stringify(counted)}`);
  await page.waitForFunction(() => ['done', 'refused', 'failed'].includes(document.body.dataset.fit), { timeout: 120000 });
  const summary = await page.$eval('#fit-summary', (p) => p.textContent);
  const expected = sim(['--fit', recording]).replace(recording, 'practice.wav');
  check(summary === expected, `the page fits the recording as velkora-sim does:\n${summary}\n---\n${expected}`);
  const reading = await page.$$eval('#reading-lines li', (items) => items.map((li) => li.textContent).join('\n'));
  check(/live_seconds als Lebenszeit gelesen/.test(reading), `the live time is read: ${reading}`);
  const clicksOf = (text) => Number((/(\d+) Klicks in/.exec(text) || [])[1]);
  // "Beladungszeit: 10.7 min (68 %: 8.4 bis 11.8 min)": the value and half the interval's width.
  const estimate = (text, name) => {
    const [, value, low, high] = new RegExp(`${name}: ([\\d.]+) [^(]*\\(68 %: ([\\d.]+) bis ([\\d.]+)`).exec(text) || [];
    return { value: Number(value), half: (Number(high) - Number(low)) / 2 };
  };

  // The same recording as FLAC, Ogg Vorbis, MP3 and a phone's AAC in MP4, as the browser decodes them
  // (at 24 kHz): within 2 % of the clicks, and a fit that differs from the WAV's by far less than its intervals.
  for (const format of ['flac', 'ogg', 'mp3', 'm4a']) {
    const converted = path.join(outDir, `practice.${format}`);
    const r = spawnSync(convertPath, [recording, converted], { encoding: 'utf8' });
    check(r.status === 0, `${format} written: ${r.stderr}`);
    await openSound(page, converted);
    const decoded = await soundState(page);
    check(decoded.state === 'counted' && Math.abs(clicksOf(decoded.message) / clicksOf(counted.message) - 1) < 0.02,
          `the ${format} recording is counted as its WAV: ${decoded.message} against ${counted.message}`);
    await page.waitForFunction(() => ['done', 'refused', 'failed'].includes(document.body.dataset.fit), { timeout: 120000 });
    const decodedSummary = await page.$eval('#fit-summary', (p) => p.textContent);
    for (const name of ['Beladungszeit', 'Zählrate im Maximum']) {
      const a = estimate(summary, name), b = estimate(decodedSummary, name);
      check(Math.abs(a.value - b.value) < 0.5 * a.half, `${format}: ${name} ${b.value} against the WAV's ${a.value} ± ${a.half}`);
    }
  }

  // A voice memo of two hours (its index after its sound, as a phone writes it) is refused at once, by
  // the length its index states, before the browser is asked to decode gigabytes.
  const box = (type, contents) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(8 + contents.length, 0);
    head.write(type, 4, 'latin1');
    return Buffer.concat([head, contents]);
  };
  const movieHeader = Buffer.alloc(100);
  movieHeader.writeUInt32BE(1000, 12); // the time scale
  movieHeader.writeUInt32BE(7200 * 1000, 16); // the duration
  const memo = path.join(outDir, 'memo.m4a');
  fs.writeFileSync(memo, Buffer.concat([box('ftyp', Buffer.from('M4A \0\0\0\0isom', 'latin1')),
                                        box('mdat', Buffer.alloc(200000, 0x55)), box('moov', box('mvhd', movieHeader))]));
  await openSound(page, memo);
  const memoState = await soundState(page);
  check(memoState.state === 'refused' && /^Diese Tonaufnahme dauert 2 h 0 min: zum Entpacken bräuchte der Browser etwa \d+ MB Speicher/
    .test(memoState.message) && /Als WAV gespeichert zählt die Seite sie in Stücken/.test(memoState.message),
        `a two-hour memo is refused at once: ${JSON.stringify(memoState)}`);

  // Its channel twice, the second wired the other way round (R = -L): heard as the mono
  // recording, through the page's WAV reader and as the browser decodes its FLAC.
  const mono = fs.readFileSync(recording);
  const samples = mono.subarray(44);
  const frames = Buffer.alloc(samples.length * 2);
  for (let i = 0; i < samples.length / 2; ++i) {
    const v = samples.readInt16LE(2 * i);
    frames.writeInt16LE(v, 4 * i);
    frames.writeInt16LE(v === -32768 ? 32767 : -v, 4 * i + 2);
  }
  const header = Buffer.from(mono.subarray(0, 44));
  header.writeUInt32LE(36 + frames.length, 4);
  header.writeUInt16LE(2, 22); // channels
  header.writeUInt32LE(header.readUInt32LE(28) * 2, 28); // bytes per second
  header.writeUInt16LE(4, 32); // bytes per frame
  header.writeUInt32LE(frames.length, 40);
  const inverted = path.join(outDir, 'inverted.wav');
  fs.writeFileSync(inverted, Buffer.concat([header, frames]));
  await openSound(page, inverted);
  const invertedState = await soundState(page);
  check(invertedState.state === 'counted' && clicksOf(invertedState.message) === clicksOf(counted.message),
        `a stereo recording in opposite phase is counted as its channel: ${invertedState.message} against ${counted.message}`);
  const countsOnly = (csv) => csv.split('\n').filter((line) => !line.startsWith('#')).join('\n');
  const simCounts = countsOnly(sim(['--clicks', inverted]));
  check(simCounts.length > 0 && simCounts === countsOnly(sim(['--clicks', recording])),
        `velkora-sim counts it as its channel too:\n${simCounts}`);
  const invertedFlac = path.join(outDir, 'inverted.flac');
  check(spawnSync(convertPath, [inverted, invertedFlac], { encoding: 'utf8' }).status === 0, 'the inverted FLAC written');
  await openSound(page, invertedFlac);
  const invertedDecoded = await soundState(page);
  check(invertedDecoded.state === 'counted' &&
        Math.abs(clicksOf(invertedDecoded.message) / clicksOf(counted.message) - 1) < 0.02,
        `its FLAC as the browser decodes it: ${invertedDecoded.message} against ${counted.message}`);

  // A setting that is no interval is named before anything is counted.
  await page.$eval('#sound-interval', (input) => { input.value = 'eine Minute'; });
  await openSound(page, recording);
  const refused = await soundState(page);
  check(refused.state === 'refused' && /Intervall ist eine Zahl von Sekunden/.test(refused.message),
        `a wrong interval is named: ${JSON.stringify(refused)}`);
  await page.$eval('#sound-interval', (input) => { input.value = ''; });

  // A recording cut off in the middle of its sound is refused, with what it lacks.
  const whole = fs.readFileSync(recording);
  const cut = path.join(outDir, 'cut.wav');
  fs.writeFileSync(cut, whole.subarray(0, 100000));
  await openSound(page, cut);
  const cutOff = await soundState(page);
  check(cutOff.state === 'refused' && /abgeschnitten/.test(cutOff.message), `a cut-off recording is named: ${JSON.stringify(cutOff)}`);

  // The same sound behind 2 MB of metadata and as RF64 is counted as the WAV
  // (velkora-sim counts them so too); split in two data chunks it is refused.
  const le32 = (v) => { const b = Buffer.alloc(4); b.writeUInt32LE(v); return b; };
  const data = whole.subarray(44);
  const metadata = Buffer.concat([whole.subarray(0, 36), Buffer.from('junk'), le32(2 << 20), Buffer.alloc(2 << 20, 120),
                                  whole.subarray(36)]);
  const wide = Buffer.concat([Buffer.from('RF64'), le32(0xFFFFFFFF), Buffer.from('WAVE'), Buffer.from('ds64'), le32(28),
                              le32(whole.length + 28), le32(0), le32(data.length), le32(0), le32(data.length / 2), le32(0),
                              le32(0), whole.subarray(12, 40), le32(0xFFFFFFFF), data]);
  const half = Math.floor(data.length / 4) * 2;
  const split = Buffer.concat([whole.subarray(0, 40), le32(half), data.subarray(0, half), Buffer.from('data'),
                               le32(data.length - half), data.subarray(half)]);
  for (const [name, bytes, wanted] of [['metadata.wav', metadata, 'counted'], ['wide.wav', wide, 'counted'],
                                       ['split.wav', split, 'refused']]) {
    const file = path.join(outDir, name);
    fs.writeFileSync(file, bytes);
    await openSound(page, file);
    const got = await soundState(page);
    const fromSim = spawnSync(simPath, ['--clicks', file], { encoding: 'utf8', env: { ...process.env, ...germanSim } });
    check(got.state === wanted && (wanted === 'counted'
      ? clicksOf(got.message) === clicksOf(counted.message) && fromSim.status === 0
      : /zweiten Teil mit Ton/.test(got.message) && fromSim.status === 2 && /zweiten Teil mit Ton/.test(fromSim.stderr)),
          `${name}: ${wanted} in the page and in velkora-sim: ${JSON.stringify(got)} ${fromSim.stderr}`);
  }

  // Half an hour at 48 kHz: counting shows its progress and stops when asked.
  const long = path.join(outDir, 'long.wav');
  fs.writeFileSync(long, wav(Buffer.alloc(48000 * 2 * 1800), 48000));
  await openSound(page, long);
  await page.waitForFunction(() => Number(document.getElementById('sound-progress').value) > 0, { timeout: 60000 });
  check(!(await page.$eval('#sound-status', (s) => s.hidden)), 'the progress of counting is shown');
  await page.click('#sound-cancel');
  const cancelled = await soundState(page);
  check(cancelled.state === 'cancelled' && (await page.$eval('#sound-status', (s) => s.hidden)),
        `counting is cancelled: ${JSON.stringify(cancelled)}`);
  fs.unlinkSync(long);

  // A browser with no microphone to give: the page says so, and nothing is counted.
  await page.select('#rec-interval', '10');
  await page.click('#rec-start');
  await page.waitForSelector('#mic-start:not([hidden])');
  await page.click('#mic-start');
  await page.waitForFunction(() => /Mikrofon/.test(document.getElementById('mic-message').textContent), { timeout: 30000 });
  const refusedMic = await page.evaluate(() => ({ message: document.getElementById('mic-message').textContent,
                                                  state: document.body.dataset.microphone || 'off' }));
  check(/nicht erlaubt|kein Mikrofon|lässt sich nicht öffnen/.test(refusedMic.message) && refusedMic.state === 'off',
        `without a microphone: ${JSON.stringify(refusedMic)}`);
  await page.click('#rec-stop');
  await page.click('#rec-stop-yes');
  check(page.problems.length === 0, `no problems while counting files: ${page.problems.join('; ')}`);
  await page.close();
}

// Almost three minutes of a counter at 600 a minute, then silence: the fake microphone plays it once.
function microphoneTrack() {
  const full = path.join(outDir, 'counter-full.wav');
  sim(['--counts', path.join(outDir, 'counter.csv'), '--sound', full, '--sound-rate', '48000', '--background-cpm', '600',
       '--peak-cpm', '0.001', '--interval', '10', '--seed', '5', '--', '10', '10', '5']);
  const samples = fs.readFileSync(full).subarray(44, 44 + 48000 * 2 * 170);
  fs.unlinkSync(full);
  const track = path.join(outDir, 'counter.wav');
  fs.writeFileSync(track, wav(Buffer.concat([samples, Buffer.alloc(48000 * 2 * 10)]), 48000));
  return track;
}

// A Chromium whose microphone plays the WAV `track` once.
function withFakeMicrophone(track) {
  return launchChromium({ args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage',
    '--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream',
    `--use-file-for-fake-audio-capture=${track}%noloop`, '--autoplay-policy=no-user-gesture-required'] });
}

async function microphone(track) {
  const browser = await withFakeMicrophone(track);
  try {
    let page = await openPage(browser);
    // The background before the sample is put on: a dozen seconds, taken into the fit's field.
    await page.waitForSelector('#mic-background:not([hidden])');
    await page.click('#mic-background');
    await page.waitForFunction(() => Number(document.body.dataset.microphoneSamples) >= 12 * 48000,
                               { timeout: 60000, polling: 500 });
    await page.click('#mic-background-take');
    await page.waitForFunction(() => document.body.dataset.microphone === 'off', { timeout: 10000 });
    const background = await page.evaluate(() => ({ value: document.getElementById('fit-background').value,
                                                    message: document.getElementById('mic-message').textContent }));
    const [counts, minutes] = background.value.split('/').map(Number);
    check(/^\d+\/\d+\.\d\d$/.test(background.value) && Math.abs(counts / minutes - 600) < 150 &&
          /^Nullrate: \d+ Impulse in/.test(background.message), `the background measured: ${JSON.stringify(background)}`);
    await page.select('#rec-interval', '10');
    await page.click('#rec-start');
    await page.waitForSelector('#mic-start:not([hidden])');
    // Every interval the screen asks a count for, from here on: none while the microphone counts.
    await page.evaluate(() => {
      window.askedWhileCounting = [];
      new MutationObserver(() => {
        if (document.body.dataset.microphone === 'counting' && document.body.dataset.asked !== '-1')
          window.askedWhileCounting.push(document.body.dataset.asked);
      }).observe(document.body, { attributes: true, attributeFilter: ['data-asked'] });
    });
    await page.click('#mic-start');
    await page.waitForFunction(() => document.body.dataset.microphone === 'counting', { timeout: 30000 });
    const wanted = await page.$eval('#rec-wanted', (element) => element.textContent);
    check(/^Das Mikrofon zählt die Impulse von \d\d:\d\d:\d\d bis \d\d:\d\d:\d\d\.$/.test(wanted),
          `the screen says the microphone counts: ${wanted}`);
    // Ten intervals of sound, each entered as it ends (the wall clock says when, the capture's own counts the samples).
    await page.waitForFunction(() => Number(document.body.dataset.recordedRows) >= 10, { timeout: 200000, polling: 500 });
    const rows = await page.$$eval('#rec-rows tbody input, #rec-earlier-rows tbody input', (inputs) => inputs.map((i) => Number(i.value)));
    check(rows.length >= 10, `ten intervals entered: ${rows}`);
    // 100 clicks in each 10 s: a Poisson count within four deviations, never 0; the first, in
    // which the microphone began, holds what it heard of it.
    check(rows[0] <= 140 && rows.slice(1).every((n) => n >= 60 && n <= 140), `each interval holds about 100 clicks: ${rows}`);
    const asked = await page.evaluate(() => window.askedWhileCounting);
    check(asked.length === 0, `no count asked of the pupil while the microphone counts: ${asked}`);
    const meterInk = await page.$eval('#mic-meter', (canvas) => {
      const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      let ink = 0;
      for (let i = 0; i < data.length; i += 4)
        ink += data[i] < 200 ? 1 : 0;
      return ink;
    });
    check(meterInk > 0, 'the level meter shows the sound');
    // The clicks' times stand in IndexedDB, one record an interval, beside the recording.
    const stored = await page.evaluate(async () => {
      const key = localStorage.getItem('velkora.recording-current');
      const clicks = await new Promise((resolve, reject) => {
        const open = indexedDB.open('velkora');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const request = open.result.transaction('velkora.clicks').objectStore('velkora.clicks')
            .getAll(IDBKeyRange.bound(`${key}:`, `${key}:\uffff`));
          request.onsuccess = () => resolve(request.result);
          request.onerror = () => reject(request.error);
        };
      });
      return { text: localStorage.getItem(`velkora.recording.${key}`), clicks };
    });
    check(/Beginn \(min\);Ende \(min\);Impulse;Lebenszeit \(s\)\n/.test(stored.text || ''), `stored with live times: ${stored.text}`);
    check(stored.clicks.length >= 10 && stored.clicks.every((times) => typeof times === 'string' && times.length > 0),
          `the clicks' times are stored: ${stored.clicks.length} intervals`);
    await page.screenshot({ path: path.join(outDir, 'microphone.png') });
    // A reload ends the counting; the page says so once the recording goes on, and offers the microphone again.
    await page.reload();
    await page.waitForFunction(() => document.body.dataset.recorder === 'ready');
    await page.waitForFunction(() => document.body.dataset.recording === 'here'); // back by itself
    const afterReload = await page.evaluate(() => ({ message: document.getElementById('mic-message').textContent,
                                                     offered: !document.getElementById('mic-start').hidden,
                                                     rows: Number(document.body.dataset.recordedRows) }));
    check(/wurde unterbrochen/.test(afterReload.message) && afterReload.offered && afterReload.rows >= 10,
          `after a reload: ${JSON.stringify(afterReload)}`);
    check(page.problems.length === 0, `no problems while listening: ${page.problems.join('; ')}`);
    // Counting again, then the tab crashes: the intervals stay, and the next page says so too.
    await page.click('#mic-start');
    await page.waitForFunction(() => document.body.dataset.microphone === 'counting', { timeout: 30000 });
    const session = await page.createCDPSession();
    const crashed = new Promise((resolve) => page.once('error', resolve));
    session.send('Page.crash').catch(() => {});
    await crashed;
    page = await openPage(browser);
    await page.waitForFunction(() => document.body.dataset.recording === 'here'); // back by itself
    const afterCrash = await page.evaluate(() => ({ message: document.getElementById('mic-message').textContent,
                                                    rows: Number(document.body.dataset.recordedRows) }));
    check(/wurde unterbrochen/.test(afterCrash.message) && afterCrash.rows >= afterReload.rows,
          `after a crashed tab: ${JSON.stringify(afterCrash)}`);
  } finally {
    await browser.close();
  }
}

// A microphone that delivers digital silence (muted, or a cable unplugged):
// the recording screen says at once that no sound arrives, and the interval
// that ends is stored as a gap, not as a count of 0.
async function silentMicrophone() {
  const track = path.join(outDir, 'silence.wav');
  fs.writeFileSync(track, wav(Buffer.alloc(48000 * 2 * 40), 48000));
  const browser = await withFakeMicrophone(track);
  try {
    const page = await openPage(browser);
    await page.select('#rec-interval', '10');
    await page.click('#rec-start');
    await page.waitForSelector('#mic-start:not([hidden])');
    await page.click('#mic-start');
    await page.waitForFunction(() => document.body.dataset.microphone === 'counting', { timeout: 30000 });
    await page.waitForFunction(() => /kein Ton an/.test(document.getElementById('mic-status').textContent),
                               { timeout: 30000, polling: 200 });
    // The first whole interval of silence has ended: it stands as a gap.
    await page.waitForFunction(() => /kam kein Ton an \(digitale Stille\): es ist eine Lücke/.test(document.getElementById('mic-message').textContent),
                               { timeout: 60000, polling: 200 });
    const stored = await page.evaluate(() => {
      const key = localStorage.getItem('velkora.recording-current');
      return localStorage.getItem(`velkora.recording.${key}`) || '';
    });
    const counted = stored.split('\n').filter((line) => /^[\d,.]+;[\d,.]+;\d+/.test(line));
    check(counted.length === 0, `a silent interval is no count: ${JSON.stringify(stored)}`);
    check(page.problems.length === 0, `no problems while nothing is heard: ${page.problems.join('; ')}`);
  } finally {
    await browser.close();
  }
}

(async () => {
  await silentMicrophone();
  const browser = await launchChromium();
  try {
    await soundFiles(browser);
  } finally {
    await browser.close();
  }
  await microphone(microphoneTrack());
  console.log(tally.failures === 0 ? 'sound: all checks passed' : `sound: ${tally.failures} checks failed`);
  process.exit(tally.failures === 0 ? 0 : 1);
})().catch((error) => {
  console.log(`FAILED: ${error.stack || error}`);
  process.exit(1);
});
