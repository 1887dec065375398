// On battery (UPower's OnBattery) or with the power-saving profile of the
// power profiles service, under its current name or the one older releases
// use, the page draws at most every other frame it is given; on mains and
// another profile it draws every frame. Stand-ins for the services run on a
// private system bus; the counters count the page's frames and, of those,
// the frames that drew on its canvas.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { startDesktop } = require('./desktop');
const { startPetalune } = require('./petalune');
const { sleep, waitFor } = require('./processes');
const { startPrivateSystemBus, startStandIn } = require('./system-bus');
const { stopAfterEach } = require('./teardown');

let desktop;
let app;
stopAfterEach(() => [app, desktop]);

// Long enough for a handful of frames even at the 2-6 fps of a loaded machine.
const MEASURE_MS = 3000;

// Waits until the page saves power or not, as expected, then counts frames.
async function expectDrawing(saving, what) {
  await waitFor(() => app.evaluate(`state.savingPower === ${saving}`), { what: `the page to ${saving ? '' : 'stop '}save power ${what}` });
  await sleep(500);
  const before = await app.frameCounts();
  await sleep(MEASURE_MS);
  const after = await app.frameCounts();
  const frames = after.frames - before.frames;
  const drawn = after.drawn - before.drawn;
  assert.ok(frames >= 4, `${what}: too few frames to tell (${frames})`);
  if (saving) {
    assert.ok(drawn <= frames * 0.55 + 1, `${what}: ${drawn} of ${frames} frames drawn`);
  } else {
    assert.equal(drawn, frames, `${what}: every frame drawn`);
  }
}

test('the page saves power on battery and with the power-saving profile, and stops on mains', async (t) => {
  desktop = await startDesktop();
  const address = await startPrivateSystemBus(t);
  // No power services yet: they appear while the program runs.
  app = await startPetalune(desktop, { extraEnv: { DBUS_SYSTEM_BUS_ADDRESS: address } });
  await app.countFrames();
  await expectDrawing(false, 'without power services');

  const power = await startStandIn(t, address, 'fake-power.py', ['--battery']);
  await expectDrawing(true, 'when UPower appears on battery');
  const steps = [
    ['mains', false],
    ['profile power-saver', true],
    ['battery', true],
    ['profile balanced', true],
    ['mains', false],
  ];
  for (const [command, saving] of steps) {
    await power.tell(command);
    await expectDrawing(saving, `after "${command}"`);
  }
  await power.tell('battery');
  await waitFor(() => app.evaluate('state.savingPower'), { what: 'the page to save power on battery' });
  await power.stop();
  await expectDrawing(false, 'after the power services went');
});

test('started with the power-saving profile under the older name, the page saves power from the start', async (t) => {
  desktop = await startDesktop();
  const address = await startPrivateSystemBus(t);
  const profiles = await startStandIn(t, address, 'fake-power.py',
    ['--without-upower', '--profiles-name', 'net.hadess.PowerProfiles', '--profile', 'power-saver']);
  app = await startPetalune(desktop, { extraEnv: { DBUS_SYSTEM_BUS_ADDRESS: address } });
  await app.countFrames();
  await expectDrawing(true, 'from the start');
  await profiles.tell('profile performance');
  await expectDrawing(false, 'with the performance profile');
});
