// A logger's log of one-second rows, as the page's tests and its benchmark
// open it: a sample loaded for 20 minutes over a background of 15 a minute,
// each second's counts the mean's whole part and a share of the rest that
// comes and goes (the native benchmark, bench/measurement_bench.cpp, makes
// the same rows).
'use strict';
function loggerLog(rows) {
  const lines = ['t (s);Impulse'];
  let carried = 0;
  for (let k = 0; k < rows; ++k) {
    const t = k / 60;
    carried += (15 + 500 * (Math.exp(-t / 38.7) - Math.exp(-t / 4.4))) / 60;
    const n = Math.floor(carried);
    carried -= n;
    lines.push(`${k + 1};${n}`);
  }
  return `${lines.join('\n')}\n`;
}

module.exports = { loggerLog };
