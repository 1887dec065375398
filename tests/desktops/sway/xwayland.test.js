// The user forces GTK's X11 backend (GDK_BACKEND=x11) on a desktop that
// offers layer-shell: through XWayland the overlay would take every click
// over native windows, so the program refuses to show it and says why.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { startSway, startPointer, swayWindows } = require('./session');
const { startNativeWindow, middle, pointAt } = require('../common/scene');
const { startPetalune } = require('../../e2e/petalune');
const { waitFor, stopProcess } = require('../../e2e/processes');

let session;
let pointer;
let app;
const clients = [];
let nativeClicks;

test.before(async () => {
  session = await startSway();
  nativeClicks = startNativeWindow(clients, session);
  await waitFor(async () => (await swayWindows(session)).EventDemo, { what: 'the native window' });
  pointer = await startPointer(session);
  app = await startPetalune(session, { extraEnv: { GDK_BACKEND: 'x11' } });
});

test.after(async () => {
  await app?.stop();
  await pointer?.stop();
  for (const child of clients) await stopProcess(child);
  await session?.stop();
});

test('forced through XWayland, the program says why the overlay is not shown', async () => {
  await waitFor(() => /overlay is not shown.*unset GDK_BACKEND/.test(app.output()),
    { timeout: 10000, what: 'the note on standard error' });
  assert.equal(app.output().match(/overlay is not shown/g).length, 1);
});

test('forced through XWayland, a click over a native window still reaches it', async () => {
  const before = nativeClicks();
  await pointAt(pointer, middle((await swayWindows(session)).EventDemo));
  await pointer.click();
  await waitFor(() => nativeClicks() > before,
    { timeout: 5000, what: 'eventdemo to see the click' });
});
