// The real program with GTK's animations switched off (gtk-enable-animations
// in the user's GTK settings.ini, as desktops' "reduce animation" switches
// set it): WebKitGTK reports prefers-reduced-motion: reduce to the page, which
// then moves calmly. With the default settings it does not.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startDesktop } = require('./desktop');
const { startPetalune } = require('./petalune');

const WISH = `({ reduce: matchMedia('(prefers-reduced-motion: reduce)').matches, calm: state.calm })`;

test('with GTK animations off the page is told to reduce motion and moves calmly; by default it is not', async (t) => {
  const desktop = await startDesktop();
  t.after(() => desktop.stop());
  const cases = [
    ['animations off', '[Settings]\ngtk-enable-animations=false\n', { reduce: true, calm: true }],
    ['default settings', null, { reduce: false, calm: false }],
  ];
  for (const [name, ini, wanted] of cases) {
    await t.test(name, async (tt) => {
      const configHome = fs.mkdtempSync(path.join(os.tmpdir(), 'petalune-config-'));
      tt.after(() => fs.rmSync(configHome, { recursive: true, force: true }));
      if (ini !== null) {
        fs.mkdirSync(path.join(configHome, 'gtk-3.0'));
        fs.writeFileSync(path.join(configHome, 'gtk-3.0', 'settings.ini'), ini);
      }
      const app = await startPetalune(desktop, { configHome });
      tt.after(() => app.stop());
      assert.deepEqual(await app.evaluate(WISH), wanted);
    });
  }
});
