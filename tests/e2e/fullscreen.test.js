// A full-screen window hides the overlay, as a full-screen app on macOS has a
// Space of its own: the overlay window is unmapped while the active window is
// full-screen and mapped again when that ends, with the page left as it was.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { startDesktop, openClient } = require('./desktop');
const { startPetalune } = require('./petalune');
const { run, waitFor } = require('./processes');

async function mapState(desktop, id) {
  const info = (await run('xwininfo', ['-id', id], { env: desktop.env })).stdout;
  return /Map State: (\S+)/.exec(info)[1];
}

function waitForMapState(desktop, id, wanted, what) {
  return waitFor(async () => (await mapState(desktop, id)) === wanted,
    { timeout: 15000, interval: 100, what: `the overlay to be ${wanted} ${what}` });
}

async function activate(desktop, window) {
  await run('xdotool', ['windowactivate', '--sync', window.id], { env: desktop.env });
}

async function fullscreen(desktop, window, on) {
  await run('wmctrl', ['-i', '-r', window.id, '-b', `${on ? 'add' : 'remove'},fullscreen`], { env: desktop.env });
}

test('the overlay hides while the active window is full-screen and comes back when that ends', async (t) => {
  const desktop = await startDesktop();
  t.after(() => desktop.stop());
  const app = await startPetalune(desktop, { settings: '{"night": true, "mode": "spark", "focus": "quiet"}' });
  t.after(() => app.stop());
  const found = await run('xdotool', ['search', '--onlyvisible', '--pid', String(await app.pid), '--name', '^Petalune$'],
    { env: desktop.env });
  const overlay = found.stdout.trim();

  // A pause and a mark in the page's global scope: a reload would lose both.
  await app.click('停止');
  await app.evaluate('window.fullscreenTestMark = "kept"');
  const before = await waitFor(async () => {
    const state = await app.pageState();
    return state.paused && state.showNight && state.mode === 'spark' ? state : null;
  }, { what: 'the page to be paused with the stored settings' });

  const first = await openClient(desktop, 'xev', ['-geometry', '400x300+100+100', '-name', 'first'], 'first');
  t.after(() => first.stop());
  const second = await openClient(desktop, 'xev', ['-geometry', '400x300+700+100', '-name', 'second'], 'second');
  t.after(() => second.stop());
  assert.equal(await mapState(desktop, overlay), 'IsViewable', 'ordinary windows leave the overlay shown');

  const goFullscreen = async () => {
    await activate(desktop, first);
    await fullscreen(desktop, first, true);
    await waitForMapState(desktop, overlay, 'IsUnMapped', 'while "first" is full-screen');
  };
  const endings = [
    ['the window leaves full screen', () => fullscreen(desktop, first, false)],
    ['another window is activated', () => activate(desktop, second)],
    ['the full-screen window closes', () => first.stop()],
  ];
  for (const [ending, end] of endings) {
    await t.test(ending, async () => {
      await goFullscreen();
      await end();
      await waitForMapState(desktop, overlay, 'IsViewable', `after ${ending}`);
    });
  }

  // A full-screen window that is not the active one covers nothing.
  const third = await openClient(desktop, 'xev', ['-geometry', '400x300+100+500', '-name', 'third'], 'third');
  t.after(() => third.stop());
  await activate(desktop, third);
  await fullscreen(desktop, third, true);
  await waitForMapState(desktop, overlay, 'IsUnMapped', 'while "third" is full-screen');
  await activate(desktop, second);
  await waitForMapState(desktop, overlay, 'IsViewable', 'with "second" active');
  assert.equal(await mapState(desktop, overlay), 'IsViewable');

  // Hidden and shown four times, the page is the same page in the same state.
  assert.equal(await app.evaluate('window.fullscreenTestMark'), 'kept');
  assert.deepEqual(await app.pageState(), before);
  // And it still follows the menu.
  await app.click('再開');
  await waitFor(async () => !(await app.pageState()).paused, { what: 'the page to run again' });
});
