// The page's packed parts, unpacked by the page's module under Node: the
// measurement's module and the map workers' module come back byte for byte
// as they were built; a part cut short, with a character changed or with a
// character of another alphabet is refused whole, never half read.
//   node packed_parts_test.cjs VELKORA.JS PACKED ORIGINAL [PACKED ORIGINAL ...]
'use strict';
const fs = require('fs');
const path = require('path');
const { checker } = require('./chromium.cjs');

const [modulePath, ...pairs] = process.argv.slice(2);
const createVelkora = require(path.resolve(modulePath));
const tally = checker();
const { check } = tally;

createVelkora().then((m) => {
  const unpack = (text) => {
    const at = m.heapCall('velkora_unpack', 'number', ['string'], [text]);
    return at ? m.UTF8ToString(at) : null;
  };
  for (let k = 0; k + 1 < pairs.length; k += 2) {
    const packed = fs.readFileSync(pairs[k], 'utf8');
    const original = fs.readFileSync(pairs[k + 1], 'utf8');
    const name = path.basename(pairs[k + 1]);
    check(packed.length < original.length * 0.7, `${name} is packed into less room: ${packed.length} of ${original.length}`);
    check(unpack(packed) === original, `${name} is unpacked as it was built`);
    check(unpack(packed.slice(0, Math.floor(packed.length / 8) * 4)) === null, `${name} cut in half is refused`);
    const middle = Math.floor(packed.length / 2);
    const changed = packed.slice(0, middle) + (packed[middle] === 'A' ? 'B' : 'A') + packed.slice(middle + 1);
    const answer = unpack(changed);
    check(answer === null || answer !== original, `${name} with a character changed is not taken as it was`);
    check(unpack(`${packed.slice(0, middle)}-${packed.slice(middle + 1)}`) === null,
          `${name} with a character of another alphabet is refused`);
  }
  check(unpack('') === null, 'an empty part holds no packed text');
  console.log(tally.failures === 0 ? 'packed parts: all checks passed' : `${tally.failures} checks failed`);
  process.exit(tally.failures === 0 ? 0 : 1);
}).catch((error) => {
  console.log(`FAILED: ${error && error.stack ? error.stack : error}`);
  process.exit(1);
});
