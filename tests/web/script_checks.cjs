// The page's scripts checked as code: TypeScript's compiler over their JSDoc
// types (the page's scripts in one scope, each worker in its own), then
// ESLint with tests/web/eslint.config.cjs. Both from tests/web's npm
// packages; without them (npm ci could not reach the registry) the check is
// skipped with ctest's code 77.
//   node script_checks.cjs SOURCE_DIR
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');

const root = path.resolve(process.argv[2]);
let ts, ESLint;
try {
  ts = require('typescript');
  ({ ESLint } = require('eslint'));
} catch (error) {
  console.log('SKIPPED: typescript or eslint is not installed (npm ci in tests/web)');
  process.exit(77);
}

// The modules' calls, as the build makes them from their C++ declarations, with their declarations.
const made = fs.mkdtempSync(path.join(os.tmpdir(), 'velkora-calls-'));
const calls = path.join(made, 'module-calls.js');
const declared = path.join(made, 'module-calls.d.ts');
execFileSync('python3', [path.join(root, 'web', 'entry_points.py'), path.join(root, 'web', 'entry_points.h'), calls,
                         declared]);

let faults = 0;
for (const project of ['tsconfig.json', 'tsconfig.workers.json']) {
  const file = path.join(root, 'web', 'page', project);
  const config = ts.getParsedCommandLineOfConfigFile(file, {}, { ...ts.sys, onUnRecoverableConfigFileDiagnostic: (d) => {
    throw new Error(ts.flattenDiagnosticMessageText(d.messageText, '\n'));
  } });
  // The page's scripts are checked with the calls' own script; the workers, each in its scope, by their declarations.
  const files = project === 'tsconfig.json' ? [calls, ...config.fileNames] : [declared, ...config.fileNames];
  const program = ts.createProgram(files, config.options);
  for (const d of [...config.errors, ...ts.getPreEmitDiagnostics(program)]) {
    ++faults;
    const where = d.file ? `${path.relative(root, d.file.fileName)}:${d.file.getLineAndCharacterOfPosition(d.start).line + 1}` : project;
    console.log(`FAILED: tsc ${where}: ${ts.flattenDiagnosticMessageText(d.messageText, ' ')}`);
  }
}

(async () => {
  const eslint = new ESLint({ cwd: root, overrideConfigFile: path.join(__dirname, 'eslint.config.cjs') });
  for (const result of await eslint.lintFiles(['web/page/*.js']))
    for (const m of result.messages) {
      ++faults;
      console.log(`FAILED: eslint ${path.relative(root, result.filePath)}:${m.line}:${m.column}: ${m.message} (${m.ruleId})`);
    }
  console.log(faults === 0 ? 'the page\'s scripts: tsc and ESLint clean' : `${faults} faults`);
  process.exit(faults === 0 ? 0 : 1);
})().catch((error) => {
  console.log(`FAILED: ${error && error.stack ? error.stack : error}`);
  process.exit(1);
});
