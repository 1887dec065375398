// Petalune's GNOME Shell extension as the build made it, beside the program
// under test: the form for the GNOME it was built for, laid out as
// installed, and both forms (one for GNOME 43 and 44, one for 45 and later).
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const { BINARY } = require('../../e2e/petalune');

const BUILD = path.resolve(path.dirname(BINARY), '..');
const SOURCE = path.resolve(__dirname, '../../../host/src/platform/gtk/gnome-extension');
const EXTENSION = JSON.parse(fs.readFileSync(path.join(SOURCE, 'metadata.json'), 'utf8')).uuid;
const EXTENSION_DIR = path.join(BUILD, 'share/gnome-shell/extensions', EXTENSION);
const FORM_DIRS = { legacy: path.join(BUILD, 'gnome-extension/legacy'), module: path.join(BUILD, 'gnome-extension/module') };

module.exports = { EXTENSION, EXTENSION_DIR, FORM_DIRS };
