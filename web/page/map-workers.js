// @ts-check
// The half-life map in workers, one per core (at least two, at most four),
// each with every so many loading times; in SIMD lanes where the browser
// has them. They start with the page, but prepare their modules only when
// their work comes, once the first chart is there, which thus has both
// cores. Their rows go into the page's module, which draws the map.
'use strict';
/**
 * @param {{ $: (id: string) => any, texts: () => any, module: any, page: VelkoraPageCalls,
 *           unpacked: (id: string) => string,
 *           complete: (simd: boolean, milliseconds: number, workerMilliseconds: number[]) => void }} how
 *   `unpacked` gives a packed part of the page as its text; `complete` hears that the module has every row
 */
function velkoraMapWorkers({ $, texts, module, page, unpacked, complete }) {
  const simdProbe = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8,
                                    0, 65, 0, 253, 15, 253, 98, 11]);
  let started = null; // the workers, their source's address, and whether they run SIMD
  const start = () => {
    const simd = typeof WebAssembly.validate === 'function' && WebAssembly.validate(simdProbe);
    const count = Math.min(4, Math.max(2, navigator.hardwareConcurrency || 2));
    let url = null;
    try {
      // Without SIMD the page's own module computes the same rows in the workers.
      const source = `${simd ? unpacked('map-worker-simd') : $('module').textContent}\n${$('map-worker-script').textContent}`;
      url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
      return { simd, workers: Array.from({ length: count }, () => new Worker(url)), url };
    } catch (error) {
      // A browser without workers (or a damaged page) still has the form and its charts.
      return { simd, workers: [], url, error: String((error && error.message) || error) };
    }
  };

  /** Computes the map's rows and hands them to the page's module. */
  function compute() {
    started = started || start();
    const begun = performance.now();
    const { simd, workers, url, error } = started;
    const fail = (message) => {
      workers.forEach((w) => w.terminate());
      URL.revokeObjectURL(url);
      $('map-progress-caption').textContent = texts().mapFailed + message;
      document.body.dataset.map = 'failed';
    };
    if (error !== undefined)
      return fail(error);
    const count = workers.length;
    const shares = new Array(count).fill(0);
    const workerMilliseconds = [];
    let delivered = 0;
    workers.forEach((worker, k) => {
      worker.onerror = (event) => { event.preventDefault(); fail(event.message || texts().mapWorkerFault); };
      worker.onmessage = ({ data }) => {
        if (data.error !== undefined) {
          fail(data.error);
        } else if (data.progress !== undefined) {
          shares[k] = data.progress;
          /** @type {HTMLProgressElement} */ ($('map-progress')).value = shares.reduce((a, b) => a + b, 0) / count;
        } else {
          worker.terminate();
          workerMilliseconds.push(data.milliseconds);
          const address = module._malloc(data.rows.byteLength);
          module.HEAPF64.set(data.rows, address / 8);
          const answer = JSON.parse(page.velkora_map_add_rows(address, data.rows.length));
          module._free(address);
          if (answer.error !== undefined)
            return fail(answer.error);
          if (++delivered === count && answer.complete) {
            URL.revokeObjectURL(url);
            complete(simd, performance.now() - begun, workerMilliseconds);
          }
        }
      };
      worker.postMessage({ totalMinutes: texts().mapTotalMinutes, firstLoad: k + 1, loadStep: count });
    });
  }

  /** Ends the workers (the module they deliver to is gone); the next computation starts new ones. */
  function stop() {
    if (started)
      started.workers.forEach((w) => w.terminate());
    started = null;
  }

  return { compute, stop };
}
