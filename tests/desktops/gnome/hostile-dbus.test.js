// Petalune's GNOME Shell extension answers any client of the session bus,
// and any client may take the extension's bus name while the extension is
// off. What such clients send gets each an answer (an error where it asks
// for what it may not have) and nothing more: no pointer, no window of
// someone else's, no harm to the shell or to the program's overlay; and a
// name held by anyone but GNOME Shell gets no overlay shown.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { APPINDICATOR, userRun } = require('./session');
const { screenshot } = require('./clients');
const { run, sleep, waitFor } = require('../../e2e/processes');
const { EXTENSION } = require('./extension-files');
const { withSession, drawnPixels, overlayDrawsOver, BELOW_TOP_BAR } = require('./harness');

// Debian's python, which has GObject's D-Bus (python3-gi), whatever else PATH finds.
const PYTHON = '/usr/bin/python3';
const CALLER = path.join(__dirname, 'tools', 'shell_caller.py');

// The page follows the pointer, and a click over the overlay reaches the
// window beneath it: the program's overlay is still the extension's.
async function overlayStillWorks({ app, pointer, native, clicks }) {
  for (const [x, y] of [[300, 500], [700, 420]]) {
    await pointer.move(x, y);
    await waitFor(async () => {
      const [px, py] = await app.evaluate('[pointer.x, pointer.y]');
      return px === x && py === y;
    }, { timeout: 5000, what: `the page's pointer at ${x}, ${y}` });
  }
  await pointer.click();
  await waitFor(() => native.presses() === clicks, { timeout: 5000, what: 'the click through the overlay' });
}

test('GNOME wayland: what other clients of the bus send the extension gets them nothing and harms nothing', async () => {
  await withSession({ kind: 'wayland', extensions: [APPINDICATOR, EXTENSION] }, async ({ session, pointer, start }) => {
    const native = await start.window({ title: 'native-clicks', how: 'maximized' });
    const app = await start.petalune();
    await overlayDrawsOver(session, BELOW_TOP_BAR);
    const found = await run('xdotool', ['search', '--pid', String(await app.pid), '--name', '^Petalune$'], { env: session.env });
    const overlay = Number(found.stdout.trim().split('\n')[0]);
    const call = async (...steps) => (await userRun(session, PYTHON, [CALLER, ...steps], { allowFailure: true, timeout: 120000 }))
      .stdout.trim().split('\n').filter(Boolean);

    const rows = [
      { what: 'a caller with no window claims an id, then asks for the pointer',
        steps: ['claim:1', 'pointer'], answers: [/^ok/, /^error .*\.Not(Claimed|Shown)$/] },
      { what: 'a caller claims the program\'s own overlay window, then asks for the pointer',
        steps: [`claim:${overlay}`, 'pointer'], answers: [/^ok/, /^error .*\.Not(Claimed|Shown)$/] },
      { what: 'arguments of the wrong type or number, a method that is not there',
        steps: ['claim-text:0x1', 'claim-two:1,2', 'pointer-with:5', 'unknown'],
        answers: [/^error .*InvalidArgs/, /^error .*InvalidArgs/, /^error .*InvalidArgs/, /^error .*Unknown(Method|Interface)/] },
      { what: 'ids at the ends of the range',
        steps: ['claim:0', 'claim:4294967295', 'pointer'], answers: [/^ok/, /^ok/, /^error .*\.Not(Claimed|Shown)$/] },
      { what: 'thousands of claims at once, then the pointer',
        steps: ['flood:3000', 'pointer'], answers: [/^flood answered 3000 /, /^error .*\.Not(Claimed|Shown)$/] },
      { what: 'a caller gone before its claim is answered', steps: ['leave-early'], answers: [] },
    ];
    for (const row of rows) {
      const lines = await call(...row.steps);
      assert.equal(lines.length, row.answers.length, `${row.what}: ${lines.join(' | ')}`);
      row.answers.forEach((answer, i) => assert.match(lines[i], answer, row.what));
    }
    // Many callers at once, each with a flood of its own.
    const floods = await Promise.all(Array.from({ length: 12 }, () => call('flood:400')));
    for (const lines of floods) assert.match(lines[0] ?? '', /^flood answered 400 /);

    const state = await userRun(session, 'gdbus', ['call', '--session', '--dest', 'org.gnome.Shell',
      '--object-path', '/org/gnome/Shell', '--method', 'org.gnome.Shell.Extensions.GetExtensionInfo', EXTENSION]);
    assert.match(state.stdout, /'state': <(double )?1(\.0)?>/, 'the extension still runs');
    await overlayStillWorks({ app, pointer, native, clicks: 1 });
  });
});

test('GNOME wayland: a program that holds the extension\'s name but is not GNOME Shell gets no overlay shown', async () => {
  await withSession({ kind: 'wayland', extensions: [APPINDICATOR] }, async ({ session, pointer, start }) => {
    const native = await start.window({ title: 'native-clicks', how: 'maximized' });
    const impostor = start.client(PYTHON, [CALLER, 'serve']);
    await waitFor(() => impostor.output().includes('serving'), { timeout: 10000, what: `the name held: ${impostor.errors()}` });
    const app = await start.petalune();
    // Its page loaded: an overlay believed to be taken over would show by now.
    await sleep(5000);
    assert.equal(drawnPixels(await screenshot(session), BELOW_TOP_BAR), 0, 'no overlay drawn');
    await pointer.move(700, 500);
    await pointer.click();
    await waitFor(() => native.presses() === 1, { timeout: 5000, what: 'the click on the native window' });
    assert.doesNotMatch(impostor.output(), /called/, 'the program asked it nothing');
    assert.match(app.output(), /com\.petalune\.Shell is owned by :[\d.]+, which is not GNOME Shell: ignored/);
  });
});
