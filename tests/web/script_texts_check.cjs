// The page's scripts hold no text of their own: every string literal of
// web/page/*.js with a letter in it is an element's id, a key or a name the
// module gives, a storage key, an event, a DOM or module API name, a MIME
// type or a selector; none is a phrase, none has a letter beyond ASCII, and
// none is a word that only one language's catalogue has (a label, a file name).
//   node script_texts_check.cjs SOURCE_DIR
'use strict';
const fs = require('fs');
const path = require('path');
const acorn = require('acorn');

const root = process.argv[2];
const page = path.join(root, 'web', 'page');
const html = fs.readFileSync(path.join(page, 'velkora.html'), 'utf8');
const ids = new Set([...html.matchAll(/\bid="([^"]+)"/g)].map((m) => m[1]));
// The classes and custom properties of the page's style, and those the scripts set.
const css = fs.readFileSync(path.join(page, 'velkora.css'), 'utf8');
const styleNames = new Set([...css.matchAll(/\.([a-z][\w-]*)/g), ...css.matchAll(/(--[\w-]+)/g)].map((m) => m[1]));
// The names the module gives: the keys of its JSON answers and its entry points.
const moduleNames = new Set();
for (const file of fs.readdirSync(path.join(root, 'web')).filter((f) => /\.(h|cpp)$/.test(f))) {
  const source = fs.readFileSync(path.join(root, 'web', file), 'utf8');
  for (const m of source.matchAll(/(?:field\(|\{)"([A-Za-z][A-Za-z0-9]*)"/g))
    moduleNames.add(m[1]);
  for (const m of source.matchAll(/\b(velkora_[a-z_]+)\s*\(/g))
    moduleNames.add(m[1]);
}
// The words of each catalogue's texts, and those that only one has.
function catalogueWords(file) {
  const words = new Set();
  for (const m of fs.readFileSync(path.join(root, 'texts', file), 'utf8').matchAll(/^msgstr(?:\[\d\])? "(.*)"$/gm))
    (m[1].match(/[A-Za-zÄÖÜäöüß]+/g) || []).forEach((w) => words.add(w.toLowerCase()));
  return words;
}
const german = catalogueWords('de.po'), english = catalogueWords('en.po');
const oneLanguageOnly = (w) => german.has(w) !== english.has(w);
// Events, DOM and browser names, and the page's own states of body.dataset, which the tests read.
const apiNames = new Set(`use strict|click|change|input|keydown|dragover|dragleave|drop|paste|beforeprint|
  visibilitychange|message|error|unhandledrejection|storage|pointermove|resize|load|release|released|
  option|table|th|tr|td|li|p|a|span|button|label|input|canvas|div|2d|aria-label|aria-invalid|true|false|
  numeric|nearest|screen|visible|hidden|value|text|string|number|memory|none|ready|done|running|refused|
  failed|cancelled|loading|progress|read|fit|settings|reading|due|held|here|elsewhere|taken-over|tone|
  vibrate|mic|heard|listen|listening|meter|background|sound|file|start|stop|finish|end|ended|counting|
  silent|screen|measurement|practice|recording|clicks|kind|counted|restarting|Enter|Escape|Home|End|ArrowLeft|ArrowRight|
  ArrowUp|ArrowDown|PageUp|PageDown|Tab|module|lost|gzip`.split('|').map((w) => w.trim()));

const faults = [];
for (const file of fs.readdirSync(page).filter((f) => f.endsWith('.js')).sort()) {
  const source = fs.readFileSync(path.join(page, file), 'utf8');
  for (const token of acorn.tokenizer(source, { ecmaVersion: 2022, locations: true })) {
    if (token.type.label !== 'string' && token.type.label !== 'template')
      continue;
    const text = String(token.value);
    if (!/[A-Za-z\u00C0-\uFFFF]/.test(text))
      continue;
    const where = `web/page/${file}:${token.loc.start.line}: ${JSON.stringify(text)}`;
    if (/[\u00C0-\uFFFF]/.test(text)) {
      faults.push(`${where} has a letter beyond ASCII`);
      continue;
    }
    // A name: an id, a key, a class, a storage key ("velkora.recording."), a data: URL's type or a selector of them.
    if (ids.has(text) || moduleNames.has(text) || apiNames.has(text) || styleNames.has(text) ||
        /^velkora[.-][\w.-]*$/.test(text) || /^data:[\w/+.-]+(;[\w=-]+)*,$/.test(text) ||
        /^[\w-]+\[[\w-]+(="[\w-]+")?\](:[\w-]+)?$/.test(text))
      continue;
    if (/\S\s+[A-Za-z]|[A-Za-z]\s+\S/.test(text) && !/^[\w-]+\[[\w-]+="[\w-]+"\](:[\w-]+)?$/.test(text)) {
      faults.push(`${where} is a phrase`);
      continue;
    }
    const words = (text.match(/[A-Za-z]+/g) || []).map((w) => w.toLowerCase());
    const worded = words.filter((w) => w.length >= 4 && oneLanguageOnly(w));
    if (worded.length > 0)
      faults.push(`${where} holds ${worded.join(', ')}, a word of one language's texts`);
  }
}
for (const fault of faults)
  console.log(`FAILED: ${fault}`);
console.log(faults.length === 0 ? 'the page\'s scripts hold no text of their own' : `${faults.length} literals hold text`);
process.exit(faults.length === 0 ? 0 : 1);
