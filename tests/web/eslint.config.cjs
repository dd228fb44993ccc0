// ESLint's check of the page's scripts (web/page), run from the source
// tree's root: its recommended rules, the browser's globals for the page and
// a worker's for the workers, and the names that one page script gives the
// others (the page's scripts share one scope, as classic scripts do).
'use strict';
const js = require('@eslint/js');
const globals = require('globals');

const shared = { velkoraDatabase: 'readonly', velkoraTransaction: 'readonly', velkoraRecordingStore: 'readonly',
                 velkoraDatabaseStores: 'readonly', velkoraRecordingLock: 'readonly', velkoraRecordingScreen: 'readonly', velkoraRecordingRows: 'readonly', velkoraRecordingClock: 'readonly',
                 velkoraKeptSource: 'readonly', velkoraLabReport: 'readonly', velkoraTextCells: 'readonly',
                 velkoraMapWorkers: 'readonly',
                 velkoraRecorder: 'readonly', velkoraSound: 'readonly',
                 velkoraMeasurement: 'readonly' };
const modules = { createVelkora: 'readonly', createVelkoraLab: 'readonly', createMapWorker: 'readonly',
                  velkoraPageCalls: 'readonly', velkoraLabCalls: 'readonly' };
const rules = {
  ...js.configs.recommended.rules,
  // A page script's top-level function is there for the others.
  'no-unused-vars': ['error', { vars: 'local', args: 'none', caughtErrors: 'none' }],
  'no-var': 'error',
  'prefer-const': 'error',
  eqeqeq: ['error', 'always'],
  'no-shadow': 'error',
  'no-implicit-globals': 'off',
  'no-empty': ['error', { allowEmptyCatch: true }],
  'no-redeclare': ['error', { builtinGlobals: false }],
};

module.exports = [
  {
    files: ['web/page/*.js'],
    ignores: ['web/page/*-worker.js', 'web/page/sound-worklet.js', 'web/page/module-call.js'],
    languageOptions: { ecmaVersion: 2022, sourceType: 'script', globals: { ...globals.browser, ...shared, ...modules } },
    rules,
  },
  {
    files: ['web/page/*-worker.js'],
    languageOptions: { ecmaVersion: 2022, sourceType: 'script', globals: { ...globals.worker, ...modules } },
    rules,
  },
  {
    files: ['web/page/sound-worklet.js'],
    languageOptions: { ecmaVersion: 2022, sourceType: 'script',
                       globals: { AudioWorkletProcessor: 'readonly', registerProcessor: 'readonly' } },
    rules,
  },
  {
    // Joined to a module's code, whose names it uses.
    files: ['web/page/module-call.js'],
    languageOptions: { ecmaVersion: 2022, sourceType: 'script',
                       globals: { ...globals.browser, Module: 'readonly', HEAPU8: 'readonly', _malloc: 'readonly',
                                  _free: 'readonly', ccall: 'readonly' } },
    rules,
  },
];
