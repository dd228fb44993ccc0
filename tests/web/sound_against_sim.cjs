// The page's click counter under Node against velkora-sim: the counts of
// recordings of each click shape, rate and end of loading, as the page's
// sound worker makes them (the WAV's frames in pieces through the module),
// are velkora-sim --clicks's CSV byte for byte.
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
  console.log(failures === 0 ? `sound against velkora-sim: ${cases.length} recordings, the same counts`
                             : `sound against velkora-sim: ${failures} failed`);
  process.exit(failures === 0 ? 0 : 1);
});
