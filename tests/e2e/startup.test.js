// Start-up failures are fatal: with no X display to open, the program
// reports why on standard error and aborts instead of running half-way.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { BINARY } = require('./petalune');

test('without a display the program aborts with a report', () => {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'petalune-home-'));
  const runtime = fs.mkdtempSync(path.join(os.tmpdir(), 'petalune-runtime-'));
  try {
    const env = { PATH: process.env.PATH, HOME: home, XDG_RUNTIME_DIR: runtime };
    const result = spawnSync(BINARY, [], { env, encoding: 'utf8', timeout: 30000 });
    assert.equal(result.signal, 'SIGABRT');
    assert.match(result.stderr, /cannot open the X11 display/);
    assert.deepEqual(fs.readdirSync(home), [], 'nothing written');
  } finally {
    fs.rmSync(home, { recursive: true, force: true });
    fs.rmSync(runtime, { recursive: true, force: true });
  }
});
