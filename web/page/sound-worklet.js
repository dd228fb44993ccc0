// @ts-check
// The page's audio worklet: it hands the microphone's samples, in blocks of
// 2048 (about 43 ms at 48 kHz), to the sound worker through the port that the
// page sends it. It counts nothing itself. The first channel is taken: a
// microphone is one, and a second is its copy.
'use strict';
class VelkoraClicks extends AudioWorkletProcessor {
  constructor() {
    super();
    this.out = null;
    this.block = new Float32Array(2048);
    this.filled = 0;
    this.port.onmessage = (event) => { this.out = event.data.port; };
  }
  process(inputs) {
    const input = inputs[0];
    if (!this.out || !input || input.length === 0)
      return true; // no sound: the worker's clock stands, and the interval stays open
    const samples = input[0];
    let from = 0;
    while (from < samples.length) {
      const n = Math.min(samples.length - from, this.block.length - this.filled);
      this.block.set(samples.subarray(from, from + n), this.filled);
      this.filled += n;
      from += n;
      if (this.filled === this.block.length) {
        this.out.postMessage(this.block, [this.block.buffer]);
        this.block = new Float32Array(2048);
        this.filled = 0;
      }
    }
    return true;
  }
}
registerProcessor('velkora-clicks', VelkoraClicks);
