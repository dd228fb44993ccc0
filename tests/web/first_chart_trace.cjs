// Where a page's first chart goes: one load in headless Chromium with the
// browser's trace (the DevTools protocol's Tracing domain), and the page's
// main thread from the navigation to the first frame with the curve's blue,
// summed by what the browser was doing: parsing the page, compiling and
// running its scripts, compiling the WebAssembly, style and layout, painting.
// The page's own marks (performance.mark) are listed too.
//   node first_chart_trace.cjs PAGE.HTML [LOADS]
'use strict';
const { launchChromium } = require('./chromium.cjs');
const { watchForTheCurve } = require('./first_chart_bench.cjs');
const path = require('path');

const categories = ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'v8', 'v8.execute',
                    'disabled-by-default-v8.compile', 'v8.wasm', 'disabled-by-default-v8.wasm.detailed',
                    'blink.user_timing', 'loading', 'toplevel'];

// The kinds of work, by the trace's event names.
const kinds = [
  ['parse HTML', /^ParseHTML$/],
  ['compile script', /^(v8\.compile|V8\.CompileCode|v8\.parseOnBackground|V8\.ScriptCompiler|CompileScript|v8\.compileModule)$/],
  ['WebAssembly', /^(wasm\.|v8\.wasm\.)/],
  ['style', /^(UpdateLayoutTree|RecalculateStyles|ParseAuthorStyleSheet)$/],
  ['layout', /^(Layout|UpdateLayerTree|IntersectionObserverController::computeIntersections)$/],
  ['paint', /^(Paint|PrePaint|Layerize|CompositeLayers|UpdateLayer)$/],
  ['garbage collection', /^(MinorGC|MajorGC|V8\.GC|BlinkGC)/],
  ['script', /^(EvaluateScript|FunctionCall|v8\.run|v8\.callFunction|TimerFire|FireAnimationFrame|RunMicrotasks|EventDispatch|v8\.evaluateModule)$/],
];

// The main thread's time by kind: each event's own time (its duration less
// that of the events nested in it), so nothing counts twice.
function breakdown(events, until) {
  // The mark at the frame with the curve names the page's process and gives
  // the page's time origin on the trace's clock.
  const seen = events.find((e) => e.name === 'velkora-curve-seen');
  if (!seen)
    return null;
  const main = events.find((e) => e.name === 'thread_name' && e.args.name === 'CrRendererMain' && e.pid === seen.pid);
  const origin = seen.ts - until * 1000;
  const end = origin + until * 1000;
  const spans = events.filter((e) => e.pid === main.pid && e.tid === main.tid && e.ph === 'X' && e.dur > 0 &&
                                     e.ts >= origin && e.ts < end)
                      .sort((a, b) => a.ts - b.ts || b.dur - a.dur);
  const own = new Map();
  const others = new Map();
  const stack = [];
  for (const e of spans) {
    while (stack.length && stack[stack.length - 1].end <= e.ts)
      stack.pop();
    const parent = stack.length ? stack[stack.length - 1] : null;
    const kind = (kinds.find(([, pattern]) => pattern.test(e.name)) || [])[0] || (parent ? parent.kind : 'other');
    if (kind === 'other')
      others.set(e.name, (others.get(e.name) || 0) + Math.min(e.ts + e.dur, end) - e.ts);
    const clipped = Math.min(e.ts + e.dur, end) - e.ts;
    own.set(kind, (own.get(kind) || 0) + clipped);
    if (parent)
      own.set(parent.kind, own.get(parent.kind) - clipped);
    stack.push({ end: e.ts + e.dur, kind });
  }
  const marks = events.filter((e) => e.pid === main.pid && e.cat.includes('blink.user_timing') && e.ph !== 'X' &&
                                     /^velkora/.test(e.name))
                      .map((e) => `${e.name} ${((e.ts - origin) / 1000).toFixed(1)} ms`);
  return { own, marks, others };
}

async function main() {
  const [file, loadsText] = process.argv.slice(2);
  const loads = Number(loadsText || 5);
  const browser = await launchChromium();
  const sums = new Map();
  const firsts = [];
  try {
    for (let k = 0; k <= loads; ++k) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport({ width: 1366, height: 768 });
      await page.evaluateOnNewDocument(watchForTheCurve);
      await page.tracing.start({ categories });
      await page.goto('file://' + path.resolve(file));
      await page.waitForFunction(() => window.velkoraCurveSeen !== undefined, { timeout: 60000 });
      const seen = await page.evaluate(() => window.velkoraCurveSeen);
      const trace = JSON.parse(Buffer.from(await page.tracing.stop()).toString());
      await context.close();
      if (k === 0)
        continue; // the browser's own warm-up
      const parts = breakdown(trace.traceEvents, seen);
      if (parts === null) {
        console.log(`load ${k}: the trace lacks the frame's mark; left out`);
        continue;
      }
      const { own, marks, others } = parts;
      firsts.push(seen);
      for (const [kind, us] of own)
        sums.set(kind, (sums.get(kind) || 0) + us);
      if (process.env.VELKORA_TRACE_OTHERS)
        console.log([...others].sort((a, b) => b[1] - a[1]).slice(0, 8).map(([n, us]) => `${n} ${(us / 1000).toFixed(1)}`).join('; '));
      console.log(`load ${k}: first chart at ${seen.toFixed(1)} ms; ${marks.join(', ')}`);
    }
  } finally {
    await browser.close();
  }
  const total = firsts.reduce((a, b) => a + b, 0) / firsts.length;
  console.log(`${file}: first chart at ${total.toFixed(1)} ms on average over ${firsts.length} loads; the main thread:`);
  let busy = 0;
  for (const kind of [...kinds.map(([name]) => name), 'other']) {
    const ms = (sums.get(kind) || 0) / 1000 / firsts.length;
    busy += ms;
    console.log(`  ${kind.padEnd(20)} ${ms.toFixed(1).padStart(6)} ms`);
  }
  console.log(`  ${'idle or elsewhere'.padEnd(20)} ${(total - busy).toFixed(1).padStart(6)} ms`);
}

if (require.main === module)
  main().catch((error) => {
    console.log(`FAILED: ${error && error.stack ? error.stack : error}`);
    process.exit(1);
  });
