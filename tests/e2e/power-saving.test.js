// On battery (UPower's OnBattery) or with the power-saving profile of the
// power profiles service, under its current name or the one older releases
// use, the page draws at most one frame for every two steps of its scene:
// half the drawing for the same motion. On mains and another profile it draws
// every step. Stand-ins for the services run on a private system bus; the
// page's frames that drew on its canvas are counted, and the steps of one of
// the sparkles, which move in every mode.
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

const COUNT_STEPS = `(() => {
  if (window.__steps === undefined) {
    window.__steps = 0;
    const update = Sparkle.prototype.update;
    Sparkle.prototype.update = function (time) {
      if (this === sparkles[0]) window.__steps += 1;
      return update.call(this, time);
    };
  }
  return true;
})()`;

// Both read at one moment of the page, between its frames.
function counts() {
  return app.evaluate('({ drawn: window.__drawnFrames, steps: window.__steps })');
}

// Waits until the page saves power or not, as expected, then counts the
// frames drawn against the steps taken.
async function expectDrawing(saving, what) {
  await waitFor(() => app.evaluate(`state.savingPower === ${saving}`), { what: `the page to ${saving ? '' : 'stop '}save power ${what}` });
  await sleep(500);
  const before = await counts();
  await sleep(MEASURE_MS);
  const after = await counts();
  const steps = after.steps - before.steps;
  const drawn = after.drawn - before.drawn;
  assert.ok(steps >= 4, `${what}: too few steps to tell (${steps})`);
  if (saving) {
    assert.ok(drawn <= steps * 0.55 + 1, `${what}: ${drawn} frames drawn for ${steps} steps`);
  } else {
    assert.equal(drawn, steps, `${what}: a frame drawn for every step`);
  }
}

async function startCounting() {
  await app.countFrames();
  await app.evaluate(COUNT_STEPS);
}

test('the page saves power on battery and with the power-saving profile, and stops on mains', async (t) => {
  desktop = await startDesktop();
  const address = await startPrivateSystemBus(t);
  // No power services yet: they appear while the program runs.
  app = await startPetalune(desktop, { extraEnv: { DBUS_SYSTEM_BUS_ADDRESS: address } });
  await startCounting();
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
  await startCounting();
  await expectDrawing(true, 'from the start');
  await profiles.tell('profile performance');
  await expectDrawing(false, 'with the performance profile');
});
