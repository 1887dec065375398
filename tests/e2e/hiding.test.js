// While nothing of the overlay can be seen the page draws no frames: paused,
// over a full-screen window, with the screen blanked by the X server (its
// screen saver, which Xorg also turns on when the display powers down; Xvfb
// has no power states to try), behind the desktop's lock screen (GNOME's and
// the freedesktop screen saver's signals) and while logind marks the session
// locked. Each time the frames stop, the particles stand where they were, and
// the frames come again once the state ends. The frames are the page's own:
// the counter wraps the page's frame requests. While the overlay is off the
// screen the host does not even read the pointer, so a pointer that moves
// meanwhile reaches the page only once it shows again; paused, the page
// still hears of it.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { startDesktop, openClient } = require('./desktop');
const { startPetalune } = require('./petalune');
const { run, sleep, waitFor } = require('./processes');
const { startPrivateSystemBus, startStandIn } = require('./system-bus');

// Long enough for several frames even at the 2-6 fps of a loaded machine.
const STILL_MS = 2500;

// A bus of our own standing in for the system bus, with a stand-in logind.
async function startFakeLogind(t) {
  const address = await startPrivateSystemBus(t);
  const logind = await startStandIn(t, address, 'fake-logind.py');
  const set = (state) => logind.tell(state === 'locked' ? 'lock' : 'unlock');
  return { address, set };
}

// The overlay: of the program's windows named Petalune (GTK adds an unmapped
// leader window), the unmanaged one.
async function overlayWindow(desktop, app) {
  const found = await run('xdotool', ['search', '--pid', String(await app.pid), '--name', '^Petalune$'], { env: desktop.env });
  for (const id of found.stdout.trim().split('\n')) {
    const info = (await run('xwininfo', ['-id', id], { env: desktop.env })).stdout;
    if (/Override Redirect State: yes/.test(info)) return id;
  }
  throw new Error(`no overlay window among ${found.stdout}`);
}

// Counts the pointer positions the page takes from the host in
// window.__cursorEvents: the host's cursor event calls updatePointer.
const INSTALL_CURSOR_COUNTER = `(() => {
  if (window.__cursorEvents === undefined) {
    window.__cursorEvents = 0;
    const update = updatePointer;
    updatePointer = (x, y) => { window.__cursorEvents += 1; update(x, y); };
  }
  return true;
})()`;

async function mapState(desktop, id) {
  const info = (await run('xwininfo', ['-id', id], { env: desktop.env })).stdout;
  return /Map State: (\S+)/.exec(info)[1];
}

function waitForMapState(desktop, id, wanted) {
  return waitFor(async () => (await mapState(desktop, id)) === wanted,
    { timeout: 15000, interval: 100, what: `the overlay to be ${wanted}` });
}

test('the page draws no frames while nothing of it shows, and draws on from where it stood', async (t) => {
  const desktop = await startDesktop();
  t.after(() => desktop.stop());
  const logind = await startFakeLogind(t);
  const app = await startPetalune(desktop, { extraEnv: { DBUS_SYSTEM_BUS_ADDRESS: logind.address } });
  t.after(() => app.stop());
  const overlay = await overlayWindow(desktop, app);
  await app.countFrames();
  await app.evaluate(INSTALL_CURSOR_COUNTER);
  const cursorEvents = () => app.evaluate('window.__cursorEvents');
  const movePointer = async (x, y) => {
    await run('xdotool', ['mousemove', String(x), String(y)], { env: desktop.env });
    await sleep(150);
  };
  const xset = (...args) => run('xset', args, { env: desktop.env });
  const emit = (service, active) => run('gdbus', ['emit', '--session', '--object-path', `/${service.replaceAll('.', '/')}`,
    '--signal', `${service}.ActiveChanged`, String(active)], { env: app.env });
  const client = await openClient(desktop, 'xev', ['-geometry', '400x300+100+100', '-name', 'video'], 'video');
  t.after(() => client.stop());
  const fullscreen = (on) => run('wmctrl', ['-i', '-r', client.id, '-b', `${on ? 'add' : 'remove'},fullscreen`], { env: desktop.env });

  // [state, enter it, leave it, whether the overlay window is unmapped
  // meanwhile, whether the pointer may move meanwhile (a move is input, which
  // ends the X screen saver)]
  const states = [
    ['paused', () => app.click('停止'), () => app.click('再開'), false, true],
    ['over a full-screen window', async () => {
      await run('xdotool', ['windowactivate', '--sync', client.id], { env: desktop.env });
      await fullscreen(true);
    }, () => fullscreen(false), true, true],
    ['with the X screen saver on', () => xset('s', 'activate'), () => xset('s', 'reset'), true, false],
    ['behind the GNOME lock screen', () => emit('org.gnome.ScreenSaver', true), () => emit('org.gnome.ScreenSaver', false), true, true],
    ['behind the freedesktop screen saver', () => emit('org.freedesktop.ScreenSaver', true),
      () => emit('org.freedesktop.ScreenSaver', false), true, true],
    ['while logind marks the session locked', () => logind.set('locked'), () => logind.set('unlocked'), true, true],
  ];
  const scene = () => app.evaluate('aruvelDrifts.slice(0, 8).map((p) => [p.x, p.y, p.rotation])');

  for (const [index, [name, enter, leave, unmaps, pointerMoves]] of states.entries()) {
    await t.test(name, async () => {
      const running = await app.frameCount();
      await waitFor(async () => (await app.frameCount()) > running + 2, { what: 'the page to draw' });
      await enter();
      if (unmaps) await waitForMapState(desktop, overlay, 'IsUnMapped');
      await sleep(500); // a frame or a pointer report already under way may still end
      const frames = await app.frameCount();
      const where = await scene();
      const reports = await cursorEvents();
      // Somewhere new for each state, so the last place is news to the page.
      const last = pointerMoves ? [400 + index * 40, 300 + index * 30] : await app.evaluate('[pointer.x, pointer.y]');
      if (pointerMoves) {
        await movePointer(last[0] - 60, last[1] - 40);
        await movePointer(...last);
      }
      await sleep(STILL_MS);
      assert.equal(await app.frameCount(), frames, 'no frame while nothing shows');
      assert.deepEqual(await scene(), where, 'every particle stands where it stood');
      if (unmaps) {
        assert.equal(await cursorEvents(), reports, 'no pointer report while nothing shows');
      } else {
        assert.deepEqual(await app.evaluate('[pointer.x, pointer.y]'), last, 'the paused page follows the pointer');
      }
      await leave();
      if (unmaps) await waitForMapState(desktop, overlay, 'IsViewable');
      await waitFor(async () => (await app.frameCount()) > frames + 2, { what: 'the frames to come again' });
      assert.deepEqual(await app.evaluate('[pointer.x, pointer.y]'), last, 'the page knows where the pointer went');
    });
  }

  // Two reasons at once: the overlay comes back only when the last one ends.
  await t.test('locked over a full-screen window', async () => {
    await run('xdotool', ['windowactivate', '--sync', client.id], { env: desktop.env });
    await fullscreen(true);
    await emit('org.gnome.ScreenSaver', true);
    await waitForMapState(desktop, overlay, 'IsUnMapped');
    await fullscreen(false);
    await sleep(1000);
    assert.equal(await mapState(desktop, overlay), 'IsUnMapped', 'still locked');
    await emit('org.gnome.ScreenSaver', false);
    await waitForMapState(desktop, overlay, 'IsViewable');
  });
});

test('a program started behind a locked session stays hidden until the session is unlocked', async (t) => {
  const desktop = await startDesktop();
  t.after(() => desktop.stop());
  const logind = await startFakeLogind(t);
  await logind.set('locked');
  const app = await startPetalune(desktop, { extraEnv: { DBUS_SYSTEM_BUS_ADDRESS: logind.address } });
  t.after(() => app.stop());
  await app.countFrames();
  const overlay = await overlayWindow(desktop, app);
  await waitForMapState(desktop, overlay, 'IsUnMapped');
  await sleep(500);
  const frames = await app.frameCount();
  await sleep(STILL_MS);
  assert.equal(await app.frameCount(), frames, 'no frame behind the lock');
  await logind.set('unlocked');
  await waitForMapState(desktop, overlay, 'IsViewable');
  await waitFor(async () => (await app.frameCount()) > frames + 2, { what: 'the frames after the unlock' });
});
