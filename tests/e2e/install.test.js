// An install under a prefix runs from there: the program finds its status
// icon in the prefix, and the desktop entry and application icon are in place.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startDesktop } = require('./desktop');
const { startPetalune, BINARY } = require('./petalune');
const { run } = require('./processes');

test('the installed program runs from its prefix with its own icon', async () => {
  const prefix = fs.mkdtempSync(path.join(os.tmpdir(), 'petalune-prefix-'));
  const buildDir = path.dirname(path.dirname(BINARY));
  let desktop;
  let app;
  try {
    await run('cmake', ['--install', buildDir, '--prefix', prefix]);
    const installed = path.join(prefix, 'bin', 'petalune');
    assert.ok(fs.existsSync(installed));
    assert.ok(!fs.existsSync(path.join(prefix, 'bin', 'petalune-e2e')), 'the test build is not installed');
    const entry = fs.readFileSync(path.join(prefix, 'share/applications/com.petalune.desktop'), 'utf8');
    assert.match(entry, /^Exec=petalune$/m);
    for (const [folder, size] of [['512x512@2', 1024], ['256x256', 256]]) {
      const appIcon = await run('identify', ['-format', '%w %h %[channels]',
        path.join(prefix, `share/icons/hicolor/${folder}/apps/com.petalune.png`)]);
      assert.match(appIcon.stdout, new RegExp(`^${size} ${size} srgba`));
    }

    desktop = await startDesktop();
    app = await startPetalune(desktop, { binary: installed, pageHook: false });
    assert.equal(await app.statusItemProperty('IconName'), path.join(prefix, 'share/petalune/icons/icon.png'));
    await app.click('終了', { allowFailure: true });
    assert.equal((await app.exited()).code, 0);
  } finally {
    await app?.stop();
    await desktop?.stop();
    fs.rmSync(prefix, { recursive: true, force: true });
  }
});
