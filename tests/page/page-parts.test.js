'use strict';

// How the tests and benchmarks join the page's parts, the way the build does:
// the parts the loader lists, in its order, and nothing else; a listed part
// that the build would not read is refused instead of silently left out.

const test = require('node:test');
const assert = require('node:assert/strict');
const { assemblePageScript, partNames } = require('../../scripts/page-parts');

const loader = (...lines) =>
  ['// the loader', 'const PAGE_PARTS = [', ...lines, '];', 'for (const part of PAGE_PARTS) {}'].join('\n');

test('the listed parts are joined in the order listed, with nothing added', () => {
  const files = {
    'aruvel.js': loader("  'aruvel/b-2.js',", "  'aruvel/a.js',"),
    'aruvel/a.js': 'const a = 1;\n',
    'aruvel/b-2.js': 'const b = 2;\n',
    'aruvel/unlisted.js': 'const c = 3;\n',
  };
  assert.equal(assemblePageScript((name) => files[name]), 'const b = 2;\nconst a = 1;\n');
});

test('a page written as one script, as older revisions are, is that script', () => {
  const script = "'use strict';\nconst canvas = document.getElementById('aruvel-canvas');\n";
  assert.equal(assemblePageScript(() => script), script);
});

test('a part the build would not read is refused', () => {
  for (const lines of [
    ["  'aruvel/a.js', 'aruvel/b.js',"], // two on a line
    ['  "aruvel/a.js",'], // other quotes
    ["  'aruvel/My_Part.js',"], // a name the build does not take
    ["    'aruvel/a.js',"], // indented otherwise
  ]) {
    assert.throws(() => partNames(loader(...lines)), /list each part alone on its line/, lines[0]);
  }
});
