// The measurement's module against velkora-sim --fit --json: for each measurement
// text and its settings, the fit's JSON text for text (every number the same
// double, written the same way), or the same error line.
//   node fit_against_sim.cjs VELKORA-LAB.JS VELKORA-SIM MEASUREMENTS-DIR WORK-DIR
'use strict';
const { spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');

const [modulePath, simPath, measurements, work] = process.argv.slice(2);
process.on('uncaughtException', (error) => {
  console.log(`FAILED: ${String(error && error.message ? error.message : error).slice(0, 300)}`);
  process.exit(1);
});
const createVelkoraLab = require(path.resolve(modulePath));
fs.mkdirSync(work, { recursive: true });

function sim(args) {
  return spawnSync(simPath, args, { env: { LC_ALL: 'C' }, encoding: 'utf8', maxBuffer: 1 << 26 });
}

// Practice data as velkora-sim --counts writes them: [name, --counts options, LOAD TOTAL POINT].
const synthetic = [
  ['balloon', ['--seed', '1'], ['15', '90', '30']],
  ['longLoading', ['--seed', '2', '--peak-cpm', '800'], ['45', '180', '60']],
  ['weak', ['--seed', '3', '--peak-cpm', '40', '--background-cpm', '20'], ['20', '60', '30']],
  ['halfMinutes', ['--seed', '4', '--interval', '30'], ['10', '75', '30']],
  ['deadTime', ['--seed', '5', '--peak-cpm', '20000', '--dead-time', '0.0002'], ['15', '60', '30']],
  ['pause', ['--seed', '6', '--delay', '5'], ['30', '120', '30']],
  ['filter', ['--seed', '7', '--supply', '1:0.8:0.6', '--load', '120'], ['15', '150', '40']],
];
const cases = [];
for (const [name, options, texts] of synthetic) {
  const file = path.join(work, `${name}.csv`);
  const made = sim(['--counts', file, ...options, '--', ...texts]);
  if (made.status !== 0)
    throw new Error(`velkora-sim --counts for ${name}: ${made.stderr}`);
  cases.push({ name, file, args: [] });
}
// The same data with the fit's own settings.
const balloon = path.join(work, 'balloon.csv');
const pause = path.join(work, 'pause.csv');
const filter = path.join(work, 'filter.csv');
cases.push({ name: 'givenLoad', file: balloon, args: ['--load', '15'] });
cases.push({ name: 'saturatedLoad', file: filter, args: ['--load', 'saturated', '--sample', 'all'] });
cases.push({ name: 'measuredBackground', file: balloon, args: ['--background', '150/10'] });
cases.push({ name: 'givenDelay', file: pause, args: ['--delay', '5'] });
cases.push({ name: 'fittedDelay', file: pause, args: ['--delay', 'fit', '--load', '30'] });
cases.push({ name: 'deadTimeCorrected', file: path.join(work, 'deadTime.csv'), args: ['--dead-time', '0.0002'] });
cases.push({ name: 'chosenColumns', file: balloon, args: ['--columns', 'start_minutes,end_minutes,counts'] });
// The counters' and classes' files, with the end of loading where their times need it.
const loadingEnded = { 'hand_clock_midnight_de.csv': '23:40', 'geigerlog.csv': '2026-03-12 10:30',
                       'radpro.csv': '10:30', 'gmc_data_viewer.csv': '10:30', 'hand_clock_de.csv': '10:30',
                       'geigerlog_09.log': '2017-06-01 12:42', 'geigerlog_old.log': '10:34',
                       'geigerlog_quick.log': '14:20', 'geigerlog_history.csv': '09:15', 'gmc_sessions.csv': '15:47',
                       'safecast_bgeigie.log': '18:00', 'radiacode.rctrk': '12:00' };
const otherArgs = { 'hand_no_header.csv': ['--columns', '1,2'] };
for (const entry of fs.readdirSync(measurements).sort()) {
  const file = path.join(measurements, entry);
  if (fs.statSync(file).isDirectory())
    continue;
  cases.push({ name: entry, file, args: [...(loadingEnded[entry] ? ['--loading-ended', loadingEnded[entry]] : []),
                                         ...(otherArgs[entry] || [])] });
}
// A counter's memory of three sessions: each chosen, and one that is not there.
for (const session of ['1', '2', '3', '4'])
  cases.push({ name: `gmc_sessions.csv session ${session}`, file: path.join(measurements, 'gmc_sessions.csv'),
               args: ['--loading-ended', session === '2' ? '13:55' : '15:47', '--session', session] });
// A logger that ran before the sample came: the end of loading 3 s and 30 s after its first row's minute began.
for (const end of ['2026-03-12 10:30:08', '2026-03-12 10:30:35'])
  cases.push({ name: `geigerlog.csv ended ${end}`, file: path.join(measurements, 'geigerlog.csv'), args: ['--loading-ended', end] });
cases.push({ name: 'clockWithoutEnd', file: path.join(measurements, 'hand_clock_de.csv'), args: [] });
cases.push({ name: 'timeUnitChosen', file: path.join(measurements, 'hand_from_zero_de.csv'), args: ['--time-unit', 'h'] });
// Every bad file of the reader's tests.
for (const entry of fs.readdirSync(path.join(measurements, 'bad')).sort())
  cases.push({ name: `bad/${entry}`, file: path.join(measurements, 'bad', entry), args: [] });

// velkora-sim's options as the page's settings.
const settingKeys = { '--load': 'load', '--delay': 'delay', '--background': 'background', '--dead-time': 'deadTime',
                      '--sample': 'sample', '--columns': 'columns', '--loading-ended': 'loadingEnded',
                      '--time-unit': 'timeUnit', '--session': 'session' };
function settingsOf(c) {
  const lines = [`file=${c.file}`];
  for (let i = 0; i < c.args.length; i += 2)
    lines.push(`${settingKeys[c.args[i]]}=${c.args[i + 1]}`);
  return lines.join('\n');
}
// velkora-sim names its options where the reader needs something; the page names its fields.
const simHints = { loadingEnd: ' with --loading-ended', columns: ' with --columns', session: ' with --session',
                   timeUnit: ' with --time-unit', '': '' };

createVelkoraLab().then((m) => {
  // velkora-sim under LC_ALL=C speaks English: so does the page's module here.
  m.ccall('velkora_language', 'string', ['string'], ['en']);
  const fit = (bytes, settings) => {
    const address = m._malloc(bytes.length + 1);
    m.HEAPU8.set(bytes, address);
    try {
      return JSON.parse(m.ccall('velkora_measurement_fit', 'string', ['number', 'number', 'string', 'number'],
                                [address, bytes.length, settings, '.'.charCodeAt(0)]));
    } finally {
      m._free(address);
    }
  };
  let failures = 0;
  let fitted = 0;
  let refused = 0;
  const slowest = [];
  for (const c of cases) {
    const bytes = fs.readFileSync(c.file);
    const started = Date.now();
    const page = fit(bytes, settingsOf(c));
    const pageMilliseconds = Date.now() - started;
    const s = sim(['--fit', c.file, '--json', ...c.args]);
    slowest.push([pageMilliseconds, c.name]);
    const fail = (what) => {
      ++failures;
      console.log(`FAILED ${c.name}: ${what}`);
    };
    if (s.status === 0) {
      if (!page.ok)
        fail(`velkora-sim fitted, the page said ${page.error}`);
      else if (page.json !== s.stdout)
        fail(`the JSON differs:\n  sim:  ${s.stdout.slice(0, 400)}\n  page: ${page.json.slice(0, 400)}`);
      else
        ++fitted;
    } else {
      const simLine = s.stderr.split('\n')[0];
      const pageLine = page.ok ? '(fitted)' : `velkora-sim: ${page.error}${simHints[page.need || '']}`;
      if (simLine !== pageLine)
        fail(`the errors differ:\n  sim:  ${simLine}\n  page: ${pageLine}`);
      else
        ++refused;
    }
  }
  slowest.sort((a, b) => b[0] - a[0]);
  console.log(`${cases.length} texts: ${fitted} fitted alike, ${refused} refused alike; slowest in the module: ` +
              slowest.slice(0, 3).map(([t, n]) => `${n} ${t} ms`).join(', '));
  if (cases.length < 30)
    fail(`only ${cases.length} texts`);
  process.exit(failures === 0 ? 0 : 1);
});
