// The page and the host name the same modes and strengths, with the same
// defaults: the host's lists come from a small tool built with the host's
// tests (host/tests/tools/print_choices.cpp), the page's from its tables.

'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { loadPage } = require('./support/realm');

const BUILD_DIR = process.env.PETALUNE_BUILD_DIR ?? path.join(__dirname, '..', '..', 'build');
const TOOL = path.join(BUILD_DIR, 'bin', 'petalune-print-choices');

test("the page's modes and strengths are the host's, with the same defaults", () => {
  assert.ok(
    fs.existsSync(TOOL),
    `${TOOL} is missing: build the host with its tests first (bash scripts/build.sh, or bash scripts/test.sh --quick)`,
  );
  const host = JSON.parse(execFileSync(TOOL, { encoding: 'utf8' }));
  const page = loadPage().get(
    '({ modes: Object.keys(modes), focuses: Object.keys(focusProfiles), defaultMode: DEFAULT_MODE, defaultFocus: DEFAULT_FOCUS })',
  );
  const sorted = (list) => [...list].sort();
  assert.deepEqual(sorted(page.modes), sorted(host.modes), 'modes: the page tables (src/aruvel/tunables.js) vs the host (kModes)');
  assert.deepEqual(sorted(page.focuses), sorted(host.focuses), 'strengths: focusProfiles vs the host (kFocuses)');
  assert.equal(page.defaultMode, host.defaultMode, 'default mode');
  assert.equal(page.defaultFocus, host.defaultFocus, 'default strength');
});
