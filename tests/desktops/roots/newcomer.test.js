// The README's way in on another Debian release (PETALUNE_ROOT_RELEASE, a
// release root.sh knows), run from the host in the root of that release that
// holds only what `scripts/setup.sh run` installed there: `scripts/run.sh`
// builds the program with the release's own compiler and starts it (without
// a desktop here, so it stops at the display), and `cmake --install` right
// after puts it under a prefix.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { run } = require('../../e2e/processes');

const RELEASE = process.env.PETALUNE_ROOT_RELEASE;
const ROOT_SH = path.join(__dirname, 'root.sh');

test(`on ${RELEASE}, scripts/run.sh builds and starts the program, and cmake --install then installs it`, async () => {
  assert.ok(RELEASE, 'PETALUNE_ROOT_RELEASE names the release');
  const build = `build-${RELEASE}-run`;
  const prefix = '/tmp/petalune-prefix';
  const steps = [
    'bash scripts/run.sh; echo "run.sh ended: $?"',
    `cmake --install ${build} --prefix ${prefix} >/dev/null && echo installed`,
    `cd ${prefix} && find . -type f | sort`,
  ].join('; ');
  const result = await run('bash', [ROOT_SH, 'run', '--layer', 'run', RELEASE, 'bash', '-c', steps],
    { env: { ...process.env, PETALUNE_BUILD_DIR: build }, allowFailure: true, timeout: 40 * 60 * 1000 });
  const said = `${result.stdout}\n${result.stderr}`;
  // The program itself says it has no display, and the start-up failure ends it.
  assert.match(result.stderr, /cannot open the X11 display/, said);
  assert.match(result.stdout, /^run\.sh ended: [1-9]\d*$/m, said);
  assert.match(result.stdout, /^installed$/m, said);
  const files = result.stdout.split('\n').filter((line) => line.startsWith('./')).map((line) => line.slice(2));
  for (const file of ['bin/petalune', 'share/man/man1/petalune.1.gz', 'share/applications/com.petalune.desktop',
    'share/petalune/icons/icon.png', 'share/icons/hicolor/256x256/apps/com.petalune.png']) {
    assert.ok(files.includes(file), `${file} installed, among ${files.join(' ')}`);
  }
});
