// The page's module against velkora-sim: for each triple of texts, every value
// and text of `velkora-sim --json --samples`, to the bit, or the same error.
//   node compare_with_sim.cjs VELKORA.JS VELKORA-SIM
'use strict';
const { execFileSync, spawnSync } = require('child_process');
const path = require('path');

const [modulePath, simPath] = process.argv.slice(2);
// The module is one long line: say what failed, not all of it.
process.on('uncaughtException', (error) => {
  console.log(`FAILED: ${String(error && error.message ? error.message : error).slice(0, 300)}`);
  process.exit(1);
});
const createVelkora = require(path.resolve(modulePath));

const triples = [
  ['15', '45', '30'], ['45', '180', '120'], ['45', '180', '179'], ['1', '10', '9'], ['10', '30', '10'],
  ['15', '45', '12'], ['15', '45', '11'], ['1', '10', '1'], ['45', '10', '9'], ['0', '9', '0'],
  ['46', '181', '180'], ['-5', '45', '30'], ['15', '45', '45'], ['15', '45', '44'], ['15', '45', '0'],
  ['15', '180', '200'], ['99999999', '-99999999', '5'], ['$F', '0x2D', '%11110'], ['&17', 'x1F', ' 20'],
  ['+15', '-0', '30'], ['000000015', '000000045', '000000030'], ['0000000015', '45', '30'],
  ['15', '1234567890', '30'], ['123456789', '45', '3'], ['', '', ''], ['', '60', ''], ['20', '', '50'],
  ['2', '11', '10'], ['44', '179', '178'], ['30', '120', '60'], ['5', '15', '14'], ['\t15', '45', '30'],
  ['abc', '45', '30'], ['15', '45 ', '30'], ['1.5', '45', '30'], ['15', '4e1', '30'], ['0x', '45', '30'],
  ['$', '45', '30'], ['15', '45', '\u0663'], ['15', '\t', '30'], ['15', '45', '3\u00000'.slice(0, 1) + '!'],
  ['2147483648', '45', '30'], ['214748364', '45', '30'], ['-214748364', '45', '30'], ['7', '200', '100'],
];

function simulate(texts) {
  const r = spawnSync(simPath, ['--json', '--samples', '--', ...texts], { env: { LC_ALL: 'C' }, encoding: 'utf8',
                                                                          maxBuffer: 1 << 26 });
  if (r.status === 0)
    return { json: JSON.parse(r.stdout) };
  return { error: r.stderr.split('\n')[0].replace(/^velkora-sim: /, ''), status: r.status };
}

// The field texts as velkora-sim's summary names them: the values used.
function summaryValues(texts) {
  const out = execFileSync(simPath, ['--', ...texts],
                           { env: { LC_ALL: 'C' }, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  return out.split('\n').slice(0, 3).map((line) => line.replace(/^.*: /, ''));
}

const checkedFields = ['loadMinutes', 'totalMinutes', 'pointMinutes', 'loadSeconds', 'endSeconds', 'pointSeconds',
                       'lastSampleIndex', 'peakSampleIndex', 'betaPeak', 'betaBefore', 'betaAfter', 'halfLifeMinutes',
                       'halfLifeText'];

createVelkora().then((m) => {
  const compute = m.cwrap('velkora_compute', 'string', ['string', 'string', 'string', 'number', 'number']);
  const reset = m.cwrap('velkora_reset', null, []);
  let failures = 0;
  let compared = 0;
  const fail = (texts, what) => {
    ++failures;
    console.log(`FAILED ${JSON.stringify(texts)}: ${what}`);
  };
  for (const texts of triples) {
    reset(); // each case as from a freshly loaded page, as each velkora-sim call starts
    const page = JSON.parse(compute(...texts, '.'.charCodeAt(0), 1));
    const sim = simulate(texts);
    if (sim.error !== undefined) {
      if (sim.status !== 2 || page.error !== sim.error)
        fail(texts, `error ${JSON.stringify(page.error)} against ${JSON.stringify(sim.error)}`);
      compared += 1;
      continue;
    }
    if (page.error !== undefined) {
      fail(texts, `page error ${page.error}`);
      continue;
    }
    for (const name of checkedFields) {
      if (!Object.is(page[name], sim.json[name]))
        fail(texts, `${name} ${page[name]} against ${sim.json[name]}`);
      ++compared;
    }
    const a = page.betaSamples, b = sim.json.betaSamples;
    if (a.length !== b.length)
      fail(texts, `${a.length} samples against ${b.length}`);
    for (let j = 0; j < Math.min(a.length, b.length); ++j)
      if (!Object.is(a[j], b[j])) {
        fail(texts, `betaSamples[${j}] ${a[j]} against ${b[j]}`);
        break;
      }
    compared += a.length;
    const written = summaryValues(texts);
    if (JSON.stringify(page.fieldTexts) !== JSON.stringify(written))
      fail(texts, `written back ${JSON.stringify(page.fieldTexts)} against ${JSON.stringify(written)}`);
  }
  // The comma of a German page.
  reset();
  const german = JSON.parse(compute('15', '45', '30', ','.charCodeAt(0), 0));
  if (german.halfLifeText !== '55,7 min')
    fail(['15', '45', '30'], `German text ${german.halfLifeText}`);
  console.log(`${triples.length} triples, ${compared} values and texts compared, ${failures} failures`);
  process.exit(failures === 0 && triples.length >= 40 ? 0 : 1);
});
