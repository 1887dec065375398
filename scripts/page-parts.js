// The served page script, assembled as the build assembles it: the parts that
// src/aruvel.js lists, one a line in quotes, joined in that order with nothing
// added (host/src/page_files/CMakeLists.txt reads the same list). Used by the
// page, browser and end-to-end tests and by the page benchmarks.

'use strict';

const fs = require('node:fs');
const path = require('node:path');

const PAGE_DIR = path.join(__dirname, '..', 'src');
const LOADER = 'aruvel.js';
// The same pattern as the build's: a line holding nothing but one part.
const PART_LINE = /^  '(aruvel\/[a-z0-9-]+\.js)',$/gm;

/** The parts the loader's text lists, in order; none for a page written as one script. */
function partNames(loaderText) {
  const text = String(loaderText);
  const names = Array.from(text.matchAll(PART_LINE), (match) => match[1]);
  // A part written any other way would be loaded from disk but left out of
  // the served script, as the build refuses it too.
  const mentioned = text.split('\n').filter((line) => line.includes('aruvel/')).length;
  if (mentioned !== names.length) {
    throw new Error("src/aruvel.js: list each part alone on its line, as   'aruvel/<name>.js',");
  }
  return names;
}

/**
 * The script the program serves as /aruvel.js. `read(name)` gives a file of
 * the page folder by its name there ("aruvel.js", "aruvel/scene.js"); by
 * default the working tree's. A page of one script (as in older revisions) is
 * that script itself.
 */
function assemblePageScript(read = (name) => fs.readFileSync(path.join(PAGE_DIR, name), 'utf8')) {
  const loader = read(LOADER).toString();
  const names = partNames(loader);
  if (names.length === 0) return loader;
  return names.map((name) => read(name).toString()).join('');
}

module.exports = { PAGE_DIR, partNames, assemblePageScript };
