// The web process may die (the software GL path crashes now and then): the
// overlay must come back with the page showing the current state, not the
// page's defaults.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { startDesktop } = require('./desktop');
const { startPetalune } = require('./petalune');
const { waitFor } = require('./processes');
const { stopAfterEach } = require('./teardown');

let desktop;
let app;

stopAfterEach(() => [app, desktop]);

test('after the web process is killed the page reloads with the current pause state and settings', async () => {
  desktop = await startDesktop();
  app = await startPetalune(desktop);
  await app.click('Spark');
  await app.click('控えめ');
  await app.click('夜桜背景を表示');
  await app.click('停止');
  const current = { paused: true, showNight: true, mode: 'spark', focus: 'quiet' };
  await waitFor(async () => {
    const page = await app.pageState();
    return Object.entries(current).every(([key, value]) => page[key] === value);
  }, { what: 'the page to take the choices' });

  const [webProcess] = await app.webProcesses();
  assert.ok(webProcess, 'the program runs a web process');
  // Mark the page so a reload shows: a fresh page has no such global.
  await app.evaluate('window.__beforeCrash = true');
  process.kill(webProcess, 'SIGKILL');

  const page = await waitFor(async () => {
    const fresh = await app.evaluate('window.__beforeCrash === undefined');
    if (!fresh) return null;
    const state = await app.pageState();
    return Object.entries(current).every(([key, value]) => state[key] === value) ? state : null;
  }, { timeout: 60000, what: 'a reloaded page with the current state' });
  assert.equal(page.mode, 'spark');
  const [newWebProcess] = await app.webProcesses();
  assert.ok(newWebProcess && newWebProcess !== webProcess, 'a new web process serves the page');

  // The pointer stream goes on into the new page as well.
  const { pointer } = await app.pageState();
  assert.ok(Number.isFinite(pointer.x) && Number.isFinite(pointer.y));

  // And the menu still works on the new page.
  await app.click('再開');
  await waitFor(async () => (await app.pageState()).paused === false, { what: 'resume after the reload' });

  // A second crash right after the reload: recovered again, after a pause.
  await app.evaluate('window.__beforeCrash = true');
  process.kill(newWebProcess, 'SIGKILL');
  const again = { paused: false, showNight: true, mode: 'spark', focus: 'quiet' };
  await waitFor(async () => {
    if (!(await app.evaluate('window.__beforeCrash === undefined'))) return false;
    const state = await app.pageState();
    return Object.entries(again).every(([key, value]) => state[key] === value);
  }, { timeout: 60000, what: 'a second reload with the current state' });
});
