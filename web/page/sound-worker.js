// @ts-check
// The page's sound worker, started from the text of the measurement's module
// followed by this script: the module's click counter hears the microphone's
// blocks (from the audio worklet, through a port of their own, never the
// page's thread) or a sound recording's samples, and the worker posts what it
// heard: the intervals finished, the status line and the meter's pixels, or
// the counts of a whole recording with its progress on the way.
'use strict';
let ready = null;
let m = null;
let lab = null; // the module's calls
const json = (text) => JSON.parse(text);
const fail = (error) => self.postMessage({ type: 'failed', error: String((error && error.message) || error) });

// --- Listening: the microphone's blocks as they come.
let live = 0;
let meter = null; // { width, height, ratio }
let pending = [];
let lastPost = 0;
function picture() {
  if (!meter || !live)
    return null;
  const p = json(lab.velkora_sound_meter(live, meter.width, meter.height, meter.ratio));
  if (!p.width)
    return null;
  return { width: p.width, height: p.height,
           bytes: new Uint8ClampedArray(m.HEAPU8.buffer, p.pixels, p.width * p.height * 4).slice() };
}
// A block as it arrives, stamped with the wall clock: the module cuts the intervals by it.
function hear(samples) {
  if (!live)
    return;
  const arrivedMs = performance.timeOrigin + performance.now();
  const at = m._velkora_sound_buffer(live, samples.length, 1);
  m.HEAPF32.set(samples, at >> 2);
  const answer = json(lab.velkora_sound_hear(live, samples.length, arrivedMs));
  pending.push(...answer.intervals);
  const now = performance.now();
  if (now - lastPost < 100 && pending.length === 0)
    return;
  lastPost = now;
  const image = picture();
  self.postMessage({ type: 'heard', intervals: pending, status: answer.status, learning: answer.learning,
                     samples: answer.samples, meter: image }, image ? [image.bytes.buffer] : []);
  pending = [];
}

// --- A recording as a whole: in pieces, with progress.
async function countSamples(started, frames, feed) {
  if (!started.ok)
    throw new Error(started.error);
  const id = Number(started.id);
  const chunk = 65536;
  for (let from = 0; from < frames; from += chunk) {
    const n = Math.min(chunk, frames - from);
    await feed(id, from, n);
    self.postMessage({ type: 'progress', share: (from + n) / frames,
                       text: json(lab.velkora_sound_progress((from + n) / frames)).text });
  }
  return id;
}
/**
 * The pieces of a file that the module asks for, one after another, until it has what it wants:
 * `ask(at, length, from)` hands it the piece read from `from` (0, 0, 0 to begin) and gives its answer,
 * which names the piece it wants next ("next", "pieceBytes") while it wants one.
 * @param {File} file
 * @param {function(number, number, number): any} ask
 */
async function walkFile(file, ask) {
  let answer = ask(0, 0, 0);
  while (answer.ok && answer.next !== undefined) {
    const from = Number(answer.next);
    const piece = new Uint8Array(await file.slice(from, from + Number(answer.pieceBytes)).arrayBuffer());
    const at = m._malloc(piece.length + 1);
    m.HEAPU8.set(piece, at);
    answer = ask(at, piece.length, from);
    m._free(at);
  }
  return answer;
}
async function countWav({ file, intervalSeconds, loadingEndedSeconds }) {
  // The module walks the file's chunks and names the piece it wants next.
  const wav = await walkFile(file, (at, length, from) => json(lab.velkora_sound_wav(at, length, from, file.size)));
  if (!wav.ok)
    throw new Error(wav.error);
  const frames = Number(wav.frames), frameBytes = Number(wav.frameBytes), offset = Number(wav.dataOffset);
  const seconds = frames / wav.sampleRate;
  const started = json(lab.velkora_sound_start_file(wav.sampleRate, intervalSeconds, loadingEndedSeconds, seconds,
                                                    Number(wav.channels), 0));
  const id = await countSamples(started, frames, async (counter, from, n) => {
    const bytes = new Uint8Array(await file.slice(offset + from * frameBytes, offset + (from + n) * frameBytes).arrayBuffer());
    m.HEAPU8.set(bytes, m._velkora_sound_wav_buffer(counter, bytes.length));
    json(lab.velkora_sound_wav_feed(counter, n));
  });
  return finish(id, seconds, loadingEndedSeconds, started.description);
}
async function countDecoded({ channels, sampleRate, intervalSeconds, loadingEndedSeconds }) {
  const frames = channels[0].length;
  const seconds = frames / sampleRate;
  const started = json(lab.velkora_sound_start_file(sampleRate, intervalSeconds, loadingEndedSeconds, seconds,
                                                    channels.length, 1));
  const id = await countSamples(started, frames, async (counter, from, n) => {
    const at = m._velkora_sound_buffer(counter, n, channels.length) >> 2;
    channels.forEach((channel, c) => m.HEAPF32.set(channel.subarray(from, from + n), at + c * n));
    json(lab.velkora_sound_feed(counter, n, channels.length));
  });
  return finish(id, seconds, loadingEndedSeconds, started.description);
}
function finish(id, seconds, loadingEndedSeconds, description) {
  const counted = json(lab.velkora_sound_finish(id, seconds, loadingEndedSeconds, description));
  m._velkora_sound_end(id);
  return counted;
}

let language = null; // the page's, which its first message names: the module's notes and refusals speak it
self.onmessage = (event) => {
  const message = event.data;
  ready = ready || createVelkoraLab().then((module) => {
    m = module;
    lab = velkoraLabCalls(module);
  });
  ready.then(async () => {
    if (message.language && message.language !== language) {
      lab.velkora_language(message.language);
      language = message.language;
    }
    switch (message.type) {
    case 'listen':
      live = m._velkora_sound_listen(message.sampleRate, message.intervalSeconds, message.firstBeginsMs);
      meter = message.meter;
      message.port.onmessage = (e) => hear(e.data);
      self.postMessage({ type: 'listening', ok: live !== 0 });
      break;
    case 'meter':
      meter = message.meter;
      break;
    case 'background':
      self.postMessage({ type: 'background', ...json(lab.velkora_sound_background(live)) });
      break;
    case 'file':
      self.postMessage({ type: 'counted', ...(await countWav(message)) });
      break;
    case 'decoded':
      self.postMessage({ type: 'counted', ...(await countDecoded(message)) });
      break;
    case 'length': {
      // Whether the browser can decode a compressed recording whole, by its container's length.
      const { file, separator } = message;
      const length = await walkFile(file, (at, n, from) => json(lab.velkora_sound_length(at, n, from, file.size, separator)));
      self.postMessage({ type: 'length', refused: length.fits ? '' : length.error });
      break;
    }
    default:
      break;
    }
  }).catch(fail);
};
