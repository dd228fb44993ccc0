// The page's click counter under Node against velkora-sim: the counts of
// recordings of each click shape, rate and end of loading, as the page's
// sound worker makes them (the WAV's frames in pieces through the module),
// are velkora-sim --clicks's CSV byte for byte. And the microphone's path: a
// device that delivers 43,800 samples a second where the page was told 48,000,
// its blocks stamped by a driven wall clock, has its intervals cut by the
// wall, and they hold velkora-sim's counts of the same samples in intervals
// of 438,000 samples (9.125 s at 48 kHz), with the wall's live time.
//   node sound_against_sim.cjs VELKORA-LAB.JS VELKORA-SIM OUTPUT-FOLDER
'use strict';
const { spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { germanSim } = require('./chromium.cjs');

const [modulePath, simPath, outDir] = process.argv.slice(2);
process.on('uncaughtException', (error) => {
  console.log(`FAILED: ${String(error && error.message ? error.message : error).slice(0, 300)}`);
  process.exit(1);
});
fs.mkdirSync(outDir, { recursive: true });
const createVelkoraLab = require(path.resolve(modulePath));

function sim(args) {
  // In the module's language, German: the sound's description is in the CSV.
  const r = spawnSync(simPath, args, { env: germanSim, encoding: 'utf8', maxBuffer: 1 << 26 });
  if (r.status !== 0)
    throw new Error(`velkora-sim ${args.join(' ')}: ${r.stderr}`);
  return r.stdout;
}

// As sound-worker.js counts a WAV file: its chunks walked in the pieces the
// module asks for, then its frames in pieces.
function countInModule(m, bytes, intervalSeconds, loadingEndedSeconds) {
  const json = (name, types, args) => JSON.parse(m.ccall(name, 'string', types, args));
  const types = ['number', 'number', 'number', 'number'];
  let wav = json('velkora_sound_wav', types, [0, 0, 0, bytes.length]);
  while (wav.ok && wav.next !== undefined) {
    const from = Number(wav.next);
    const piece = bytes.subarray(from, from + Number(wav.pieceBytes));
    const at = m._malloc(piece.length + 1);
    m.HEAPU8.set(piece, at);
    wav = json('velkora_sound_wav', types, [at, piece.length, from, bytes.length]);
    m._free(at);
  }
  if (!wav.ok)
    return `error: ${wav.error}`;
  const frames = Number(wav.frames), frameBytes = Number(wav.frameBytes), offset = Number(wav.dataOffset);
  const started = json('velkora_sound_start_file', ['number', 'number', 'number', 'number', 'number', 'number'],
                       [wav.sampleRate, intervalSeconds, loadingEndedSeconds, frames / wav.sampleRate,
                        Number(wav.channels), 0]);
  const id = Number(started.id);
  for (let from = 0; from < frames; from += 65536) {
    const n = Math.min(65536, frames - from);
    const piece = bytes.subarray(offset + from * frameBytes, offset + (from + n) * frameBytes);
    m.HEAPU8.set(piece, m._velkora_sound_wav_buffer(id, piece.length));
    json('velkora_sound_wav_feed', ['number', 'number'], [id, n]);
  }
  const done = json('velkora_sound_finish', ['number', 'number', 'number', 'string'],
                    [id, frames / wav.sampleRate, loadingEndedSeconds, started.description]);
  m._velkora_sound_end(id);
  return done.ok ? done.csv : `error: ${done.error}`;
}

// As sound-worker.js hears the microphone: blocks of 2048 samples of the
// WAV's one channel, each stamped with the wall time it arrived at (late by
// up to 30 ms, one in four on time), the device running at deviceRate.
function listenInModule(m, bytes, nominalRate, deviceRate, firstBeginsSeconds) {
  const startMs = 1.7e12;
  const frames = new Int16Array(bytes.buffer, bytes.byteOffset + 44, (bytes.length - 44) / 2);
  const id = m._velkora_sound_listen(nominalRate, 10, startMs + firstBeginsSeconds * 1000);
  const intervals = [];
  let seed = 7;
  const random = () => { // mulberry32
    seed = (seed + 0x6D2B79F5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  for (let at = 0; at + 2048 <= frames.length; at += 2048) {
    const buffer = m._velkora_sound_buffer(id, 2048, 1) >> 2;
    for (let i = 0; i < 2048; ++i)
      m.HEAPF32[buffer + i] = frames[at + i] / 32768;
    const late = random() < 0.25 ? 0 : random() * 30;
    const heard = JSON.parse(m.ccall('velkora_sound_hear', 'string', ['number', 'number', 'number'],
                                     [id, 2048, startMs + (at + 2048) * 1000 / deviceRate + late]));
    intervals.push(...heard.intervals);
  }
  m._velkora_sound_end(id);
  return intervals;
}

function liveAgainstFile(m) {
  const file = path.join(outDir, 'microphone.wav');
  sim(['--counts', path.join(outDir, 'microphone.csv'), '--sound', file, '--click', 'beep', '--sound-rate', '48000',
       '--noise', '0.005', '--', '5', '10', '5']);
  const live = listenInModule(m, new Uint8Array(fs.readFileSync(file)), 48000, 43800, 3);
  const rows = sim(['--clicks', file, '--interval', '9.125', '--loading-ended', '2.7375']).split('\n')
    .filter((line) => /^[\d.]+,/.test(line)).map((line) => line.split(',').map(Number));
  fs.unlinkSync(file);
  const problems = [];
  if (live.length < rows.length - 1 || live.length > rows.length)
    problems.push(`${live.length} intervals heard, velkora-sim has ${rows.length}`);
  live.forEach((interval, k) => {
    const [, , counts, liveSeconds] = rows[k] || [];
    // The wall's live time: the share of the samples, of the interval's 10 s.
    const wallLive = liveSeconds * 48000 / 438000 * 10;
    if (Number(interval.counts) !== counts || Math.abs(interval.liveSeconds - wallLive) > 1e-9)
      problems.push(`interval ${k}: ${interval.counts} in ${interval.liveSeconds} s, velkora-sim ${counts} in ${wallLive} s`);
  });
  if (problems.length > 0)
    console.log(`FAILED: the microphone's path at a device rate of 43,800 for 48,000:\n${problems.slice(0, 8).join('\n')}`);
  return problems.length;
}

const cases = [
  { name: 'ticks', sound: ['--click', 'tick'], texts: ['10', '20', '10'], interval: 60, ended: 0 },
  { name: 'beeps-48k', sound: ['--click', 'beep', '--sound-rate', '48000', '--noise', '0.005'], texts: ['5', '10', '5'],
    interval: 10, ended: 30 },
  { name: 'spikes-8k', sound: ['--click', 'spike', '--sound-rate', '8000', '--gain-drift', '0.4'],
    texts: ['20', '30', '10'], interval: 20, ended: 0 },
  { name: 'long-beeps', sound: ['--click', 'long-beep', '--sound-rate', '22050'], texts: ['10', '10', '5'],
    interval: 60, ended: 95.5 },
];

createVelkoraLab().then((m) => {
  let failures = 0;
  for (const c of cases) {
    const file = path.join(outDir, `${c.name}.wav`);
    sim(['--counts', path.join(outDir, `${c.name}.csv`), '--sound', file, ...c.sound, '--', ...c.texts]);
    const native = sim(['--clicks', file, '--interval', String(c.interval), '--loading-ended', String(c.ended)]);
    const page = countInModule(m, new Uint8Array(fs.readFileSync(file)), c.interval, c.ended);
    if (page !== native) {
      ++failures;
      console.log(`FAILED: ${c.name}: the module counts\n${page.slice(0, 600)}\nvelkora-sim counts\n${native.slice(0, 600)}`);
    }
    fs.unlinkSync(file);
  }
  failures += liveAgainstFile(m);
  console.log(failures === 0 ? `sound against velkora-sim: ${cases.length} recordings and a microphone, the same counts`
                             : `sound against velkora-sim: ${failures} failed`);
  process.exit(failures === 0 ? 0 : 1);
});
