// @ts-check
// The page's fit worker, started from the text of the measurement's module followed
// by this script: it reads a measurement and fits it as velkora-sim does,
// away from the page, which stays free for typing. It posts what it read
// first, how far the fit is, then the fit. The page ends a worker whose work
// is no longer wanted, or that the class cancelled. A module that failed is
// not used again: the next text gets a fresh one.
'use strict';
let ready = null;
let current = 0;
self.onmessage = (event) => {
  const { id, bytes, settings, separator, language } = event.data;
  current = id;
  ready = ready || createVelkoraLab({ onFitProgress: (share) => self.postMessage({ id: current, stage: 'progress', share }) });
  ready.then((m) => {
    const address = m._malloc(bytes.length + 1);
    if (!address)
      throw new RangeError('memory'); // the page names it in its language
    m.HEAPU8.set(bytes, address);
    try {
      const lab = velkoraLabCalls(m);
      lab.velkora_language(language || ''); // the page's
      const read = JSON.parse(lab.velkora_measurement_read(address, bytes.length, settings, separator));
      self.postMessage({ id, stage: 'read', result: read });
      if (read.ok)
        self.postMessage({ id, stage: 'fit',
                           result: JSON.parse(lab.velkora_measurement_fit(address, bytes.length, settings, separator)) });
    } finally {
      m._free(address);
    }
  }).catch((error) => {
    ready = null;
    self.postMessage({ id, stage: 'failed', error: String((error && error.message) || error) });
  });
};
