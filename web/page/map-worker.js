// @ts-check
// A worker of the page's map, started from the text of its module followed
// by this script: when its work comes, it prepares its module, computes the
// rows it is asked for and posts them back, with its progress on the way.
// Its module is the map's own in SIMD lanes, or the page's where the browser
// has no SIMD.
'use strict';
self.onmessage = (event) => {
  const { totalMinutes, firstLoad, loadStep } = event.data;
  const createModule = self.createMapWorker || self.createVelkora;
  createModule({ onMapProgress: (share) => self.postMessage({ progress: share }) }).then((m) => {
    const started = performance.now();
    const address = m._velkora_map_rows(totalMinutes, firstLoad, loadStep);
    const rows = new Float64Array(m.HEAPF64.buffer, address, m._velkora_map_rows_length()).slice();
    self.postMessage({ rows, simd: m._velkora_map_simd() === 1, milliseconds: performance.now() - started },
                     [rows.buffer]);
  }).catch((error) => self.postMessage({ error: String((error && error.message) || error) }));
};
