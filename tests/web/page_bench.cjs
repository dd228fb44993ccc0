// The page's speed in headless Chromium beside the program's own, in one run:
// the time from navigation to the first chart, clicks on "Rechnen" at
// 45/180/120 (the first, the next four, then seven more) against the
// in-process benchmark of the same run
// (simulate/longest_45_180_120, measured before and after the page), the map
// in its workers against its 45 runs one after another in the page's own
// module, the half-life over time and the correctly rounded ln in the page,
// and the size of the page.
// It also times the click counter in the page's module beside the same in
// process, and the microphone's path on the page's thread.
//   node page_bench.cjs VELKORA.HTML VELKORA_BENCH VELKORA-SIM
'use strict';
const { launchChromium } = require('./chromium.cjs');
const { loggerLog } = require('./logger_log.cjs');
const { spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');

const [pagePath, benchPath, simPath] = process.argv.slice(2);
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const min = (v) => Math.min(...v);

function nativeRunMs() {
  const r = spawnSync(benchPath, ['--benchmark_filter=^simulate/longest_45_180_120$', '--benchmark_repetitions=5',
                                  '--benchmark_format=json'], { encoding: 'utf8', maxBuffer: 1 << 24 });
  const runs = JSON.parse(r.stdout).benchmarks.filter((b) => b.run_type === 'iteration');
  return runs.map((b) => b.real_time * { ns: 1e-6, us: 1e-3, ms: 1, s: 1e3 }[b.time_unit]);
}

// The click counter in process: seconds of sound heard per second, by block size.
function nativeClicks() {
  const r = spawnSync(benchPath, ['--benchmark_filter=^clicks/', '--benchmark_repetitions=3', '--benchmark_format=json'],
                      { encoding: 'utf8', maxBuffer: 1 << 24 });
  return JSON.parse(r.stdout).benchmarks.filter((b) => b.run_type === 'iteration').map((b) => b.real_time_multiple);
}

// In the page's module, on the page's thread, as the sound worker counts a
// file: a minute of a counter's ticks at 48 kHz (the benchmark's own minute,
// written by velkora-sim, opened as a file), the seconds of sound heard per second.
const clicksInPage = async () => {
  const m = await createVelkoraLab();
  const bytes = new Uint8Array(await document.getElementById('bench-sound').files[0].arrayBuffer());
  const json = (name, types, args) => JSON.parse(m.ccall(name, 'string', types, args));
  const at = m._malloc(bytes.length);
  m.HEAPU8.set(bytes, at);
  const wav = json('velkora_sound_wav', ['number', 'number', 'number', 'number'], [at, bytes.length, 0, bytes.length]);
  const frames = Number(wav.frames), offset = Number(wav.dataOffset);
  const multiples = [];
  for (let run = 0; run < 4; ++run) {
    const started = json('velkora_sound_start_file', ['number', 'number', 'number', 'number', 'number', 'number'],
                         [wav.sampleRate, 10, 0, frames / wav.sampleRate, 1, 0]);
    const id = Number(started.id);
    const start = performance.now();
    for (let from = 0; from < frames; from += 65536) {
      const n = Math.min(65536, frames - from);
      const to = m._velkora_sound_wav_buffer(id, n * 2); // first: it may grow the memory that HEAPU8 views
      m.HEAPU8.copyWithin(to, at + offset + from * 2, at + offset + (from + n) * 2);
      json('velkora_sound_wav_feed', ['number', 'number'], [id, n]);
    }
    multiples.push((frames / wav.sampleRate) / ((performance.now() - start) / 1000));
    m._velkora_sound_end(id);
  }
  m._free(at);
  return multiples.slice(1); // the first warms the module
};

// The microphone's path on the page's thread: a fake microphone plays a
// counter for 20 s into a recording; the page's share of it is what it spends
// on what the sound worker posts (the meter, the status, the entries).
async function listeningCost(track) {
  const browser = await launchChromium({ args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage',
    '--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream',
    `--use-file-for-fake-audio-capture=${track}%noloop`] });
  try {
    const page = await browser.newPage();
    await page.goto('file://' + path.resolve(pagePath));
    await page.waitForFunction(() => document.body.dataset.recorder === 'ready');
    await page.select('#rec-interval', '10');
    await page.click('#rec-start');
    await page.click('#mic-start');
    await page.waitForFunction(() => Number(document.body.dataset.microphoneSamples) >= 15 * 48000,
                               { timeout: 60000, polling: 1000 });
    return await page.evaluate(() => {
      const seconds = Number(document.body.dataset.microphoneSamples) / 48000;
      const spent = performance.getEntriesByName('velkora-heard').reduce((sum, e) => sum + e.duration, 0);
      return spent / (seconds * 10); // milliseconds per 100 ms of sound
    });
  } finally {
    await browser.close();
  }
}

// The measurement's benchmarks in process, in milliseconds by name.
function nativeMeasurementMs() {
  const r = spawnSync(benchPath, ['--benchmark_filter=^measurement/', '--benchmark_repetitions=3',
                                  '--benchmark_format=json'], { encoding: 'utf8', maxBuffer: 1 << 24 });
  const out = {};
  for (const b of JSON.parse(r.stdout).benchmarks.filter((x) => x.run_type === 'iteration'))
    (out[b.run_name] = out[b.run_name] || []).push(b.real_time * { ns: 1e-6, us: 1e-3, ms: 1, s: 1e3 }[b.time_unit]);
  return out;
}

const handTable = [...fs.readFileSync(path.join(__dirname, '..', 'measurements', 'hand_from_zero_de.csv'))];

// In the page's module, on the page's main thread: the hand table read and
// fitted as the fit worker does it, and a logger's 100,000 rows read.
const measurementInPage = (bytes) => (async () => {
  const m = await createVelkoraLab();
  const call = (name, data) => {
    const address = m._malloc(data.length + 1);
    m.HEAPU8.set(data, address);
    const start = performance.now();
    const answer = JSON.parse(m.ccall(name, 'string', ['number', 'number', 'string', 'number'],
                                      [address, data.length, 'file=hand_from_zero_de.csv', 46]));
    const ms = performance.now() - start;
    m._free(address);
    if (!answer.ok)
      throw new Error(answer.error);
    return ms;
  };
  const table = new Uint8Array(bytes);
  const rows = ['start_minutes,end_minutes,counts'];
  for (let k = 0; k < 100000; ++k)
    rows.push(`${k},${k + 1},${300 - k % 7}`);
  const many = new TextEncoder().encode(rows.join('\n') + '\n');
  call('velkora_measurement_fit', table); // once to warm the module
  const fits = [call('velkora_measurement_fit', table), call('velkora_measurement_fit', table)];
  const reads = [call('velkora_measurement_read', many), call('velkora_measurement_read', many)];
  return { fits, reads };
})();

// A logger's logs of one-second rows (logger_log.cjs, as the native
// benchmark makes them), opened as files, read and fitted in the page's
// module as the fit worker does it; each fitted three times, and the
// module's memory after each fit.
const loggerInPage = async () => {
  const m = await createVelkoraLab();
  const out = [];
  for (const file of document.getElementById('bench-logs').files) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    const times = [], memory = [];
    for (let run = 0; run < 3; ++run) {
      const address = m._malloc(bytes.length + 1);
      m.HEAPU8.set(bytes, address);
      const start = performance.now();
      const answer = JSON.parse(m.heapCall('velkora_measurement_fit', 'string', ['number', 'number', 'string', 'number'],
                                           [address, bytes.length, 'file=log.csv', 46]));
      times.push(performance.now() - start);
      m._free(address);
      if (!answer.ok)
        throw new Error(answer.error);
      memory.push(m.HEAPU8.length);
    }
    out.push({ rows: Number(file.name.replace(/\D/g, '')), times, memory });
  }
  return out;
};

function nativeLoggerMs() {
  const r = spawnSync(benchPath, ['--benchmark_filter=^measurement/logger_seconds_read_and_fit/',
                                  '--benchmark_format=json'], { encoding: 'utf8', maxBuffer: 1 << 24 });
  const out = {};
  for (const b of JSON.parse(r.stdout).benchmarks.filter((x) => x.run_type === 'iteration'))
    out[b.run_name.split('/').pop()] = b.real_time * { ns: 1e-6, us: 1e-3, ms: 1, s: 1e3 }[b.time_unit];
  return out;
}

async function main() {
  // The sound first, in browsers of their own.
  // A minute of ticks at 600 a minute, 48 kHz, and 25 s of them for the fake microphone.
  const soundDir = fs.mkdtempSync(path.join(require('os').tmpdir(), 'velkora-bench-'));
  const minute = path.join(soundDir, 'minute.wav');
  spawnSync(simPath, ['--counts', path.join(soundDir, 'c.csv'), '--sound', minute, '--sound-rate', '48000',
                      '--background-cpm', '600', '--peak-cpm', '0.001', '--', '10', '10', '5']);
  const full = fs.readFileSync(minute);
  const minuteBytes = Buffer.concat([full.subarray(0, 44), full.subarray(44, 44 + 48000 * 2 * 60)]);
  minuteBytes.writeUInt32LE(36 + 48000 * 2 * 60, 4);
  minuteBytes.writeUInt32LE(48000 * 2 * 60, 40);
  const track = path.join(soundDir, 'track.wav');
  const trackBytes = Buffer.concat([full.subarray(0, 44), full.subarray(44, 44 + 48000 * 2 * 25)]);
  trackBytes.writeUInt32LE(36 + 48000 * 2 * 25, 4);
  trackBytes.writeUInt32LE(48000 * 2 * 25, 40);
  fs.writeFileSync(track, trackBytes);
  const clicksNative = nativeClicks();
  const soundBrowser = await launchChromium();
  let clicksPage = [];
  try {
    const page = await soundBrowser.newPage();
    await page.goto('file://' + path.resolve(pagePath));
    await page.waitForFunction(() => document.body.dataset.ready === 'true');
    // The minute goes in as a file, as a class's would: a page's argument of megabytes can end the tab.
    fs.writeFileSync(minute, minuteBytes);
    await page.evaluate(() => {
      const input = document.createElement('input');
      input.type = 'file';
      input.id = 'bench-sound';
      document.body.append(input);
    });
    await (await page.$('#bench-sound')).uploadFile(minute);
    clicksPage = await page.evaluate(clicksInPage);
  } finally {
    await soundBrowser.close();
  }
  const listening = await listeningCost(track);
  fs.rmSync(soundDir, { recursive: true });
  const native = nativeRunMs();
  const nativeMeasurement = nativeMeasurementMs();
  const pageFits = [], pageReads = [];
  let logger = [];
  const nativeLogger = nativeLoggerMs();
  const browser = await launchChromium();
  const firstChart = [], click = [], laterClicks = [], settledClicks = [], besides = [], halfLife = [], map = [];
  const mapWorkers = [];
  const singleRuns = [], lnMicroseconds = [];
  try {
    for (let i = 0; i < 10; ++i) {
      const page = await browser.newPage();
      await page.setViewport({ width: 1280, height: 800 });
      await page.goto('file://' + path.resolve(pagePath));
      await page.waitForFunction(() => document.body.dataset.ready === 'true', { polling: 'mutation' });
      firstChart.push(await page.evaluate(() => performance.getEntriesByName('velkora-first-chart')[0].startTime));
      // The map, from the workers' start of work to the whole map in the page;
      // waited for without polling the page, which would take a core from them.
      await page.waitForFunction(() => document.body.dataset.map === 'ready', { timeout: 60000, polling: 'mutation' });
      map.push(await page.evaluate(() => Number(document.body.dataset.mapMilliseconds)));
      mapWorkers.push(await page.evaluate(() => document.body.dataset.mapWorkerMilliseconds));
      // The first click of a page, four more while the browser optimises the
      // module, and seven once it has.
      const times = await page.evaluate(() => {
        const result = [];
        for (let k = 0; k < 12; ++k) {
          document.getElementById('load').value = '45';
          document.getElementById('total').value = '180';
          document.getElementById('point').value = '120';
          const start = performance.now();
          document.getElementById('compute').click(); // runs and draws the chart before it returns
          result.push(performance.now() - start);
        }
        return result;
      });
      // What the clicks left for the next frame: the half-life over time and the map.
      besides.push(...await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() =>
        resolve(performance.getEntriesByName('velkora-besides').slice(-1).map((e) => e.duration))))));
      halfLife.push(...await page.evaluate(() =>
        performance.getEntriesByName('velkora-halflife').slice(-1).map((e) => e.duration)));
      click.push(times[0]);
      laterClicks.push(...times.slice(1, 5));
      settledClicks.push(...times.slice(5));
      // Its 45 runs one after another, each as a single run of the page's
      // module (a fresh instance of it, as the workers have theirs).
      if (i === 0) {
        await page.evaluate(() => {
          const input = document.createElement('input');
          input.type = 'file';
          input.multiple = true;
          input.id = 'bench-logs';
          document.body.append(input);
        });
        const logDir = fs.mkdtempSync(path.join(require('os').tmpdir(), 'velkora-logs-'));
        const files = [10000, 100000, 2000000].map((rows) => {
          const file = path.join(logDir, `log-${rows}.csv`);
          fs.writeFileSync(file, loggerLog(rows));
          return file;
        });
        await (await page.$('#bench-logs')).uploadFile(...files);
        logger = await page.evaluate(loggerInPage);
        fs.rmSync(logDir, { recursive: true });
      }
      if (i < 3) {
        const { fits, reads } = await page.evaluate(measurementInPage, handTable);
        pageFits.push(...fits);
        pageReads.push(...reads);
      }
      if (i < 5)
        singleRuns.push(await page.evaluate(async () => {
          const m = await createVelkora();
          const compute = m.cwrap('velkora_compute', 'string', ['string', 'string', 'string', 'number', 'number']);
          const start = performance.now();
          for (let load = 1; load <= 45; ++load)
            compute(String(load), '180', '1', 46, 0);
          const runs = performance.now() - start;
          // The correctly rounded ln in the same module, once warm.
          m._velkora_ln_sum(100000);
          const lnStart = performance.now();
          m._velkora_ln_sum(1000000);
          return [runs, performance.now() - lnStart];
        }).then(([runs, ln]) => { lnMicroseconds.push(ln / 1000); return runs; }));
      await page.close();
    }
  } finally {
    await browser.close();
  }
  clicksNative.push(...nativeClicks());
  native.push(...nativeRunMs());
  for (const [name, times] of Object.entries(nativeMeasurementMs()))
    nativeMeasurement[name].push(...times);
  const nativeFit = nativeMeasurement['measurement/hand_table_read_and_fit'];
  const nativeRead = nativeMeasurement['measurement/read_100000_rows'];
  const size = fs.statSync(pagePath).size;
  console.log(`velkora.html: ${size} bytes (${(size / 1048576).toFixed(3)} MB)`);
  console.log(`navigation to the first chart: median ${median(firstChart).toFixed(1)} ms, fastest ${min(firstChart).toFixed(1)} ms`);
  console.log(`first click on Rechnen at 45/180/120: median ${median(click).toFixed(1)} ms, fastest ${min(click).toFixed(1)} ms`);
  console.log(`clicks 2 to 5: median ${median(laterClicks).toFixed(1)} ms, fastest ${min(laterClicks).toFixed(1)} ms`);
  console.log(`clicks 6 to 12: median ${median(settledClicks).toFixed(1)} ms, fastest ${min(settledClicks).toFixed(1)} ms`);
  console.log(`then in the next frame, the half-life over time and the map: median ${median(besides).toFixed(1)} ms`);
  console.log(`the same run in process (native): median ${median(native).toFixed(1)} ms, fastest ${min(native).toFixed(1)} ms`);
  console.log(`of it, the half-life over time: median ${median(halfLife).toFixed(1)} ms, fastest ${min(halfLife).toFixed(1)} ms`);
  console.log(`the correctly rounded ln in the page's module: median ${median(lnMicroseconds).toFixed(3)} µs, ` +
              `fastest ${min(lnMicroseconds).toFixed(3)} µs a call (10^6 calls)`);
  console.log(`the map in its workers: median ${median(map).toFixed(1)} ms, fastest ${min(map).toFixed(1)} ms ` +
              `(each worker: ${mapWorkers.join('; ')} ms)`);
  console.log(`its 45 runs one after another in the page: median ${median(singleRuns).toFixed(1)} ms, ` +
              `fastest ${min(singleRuns).toFixed(1)} ms`);
  console.log(`map / 45 single runs: ${(median(map) / median(singleRuns)).toFixed(2)} by medians, ` +
              `${(min(map) / min(singleRuns)).toFixed(2)} by the fastest`);
  console.log(`a hand table read and fitted (both models, their comparison): in the page ${median(pageFits).toFixed(1)} ms, ` +
              `in process ${median(nativeFit).toFixed(1)} ms: ${(median(pageFits) / median(nativeFit)).toFixed(2)} by medians, ` +
              `${(min(pageFits) / min(nativeFit)).toFixed(2)} by the fastest`);
  console.log(`100,000 rows read: in the page median ${median(pageReads).toFixed(1)} ms, fastest ${min(pageReads).toFixed(1)} ms; ` +
              `in process ${median(nativeRead).toFixed(1)} ms`);
  for (const { rows, times, memory } of logger)
    console.log(`${rows} one-second rows read and fitted: in the page ${times.map((t) => t.toFixed(0)).join(', ')} ms ` +
                `(module memory after each ${memory.map((b) => (b / 1048576).toFixed(1)).join(', ')} MB), ` +
                `in process ${nativeLogger[rows].toFixed(0)} ms`);
  console.log(`the click counter at 48 kHz: in the page ${median(clicksPage).toFixed(0)} times real time, ` +
              `in process ${median(clicksNative).toFixed(0)} times (blocks of 128 and of 4096)`);
  console.log(`the microphone's path on the page's thread: ${listening.toFixed(3)} ms per 100 ms of sound`);
  console.log(`click / native run: first ${(median(click) / median(native)).toFixed(2)}, clicks 2 to 5 ` +
              `${(median(laterClicks) / median(native)).toFixed(2)}, clicks 6 to 12 ` +
              `${(median(settledClicks) / median(native)).toFixed(2)} by medians; ` +
              `${(min(settledClicks) / min(native)).toFixed(2)} by the fastest`);
}

main().catch((error) => {
  console.log(`FAILED: ${error.stack || error}`);
  process.exit(1);
});
