'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { PAGE_FILE_URL, readCanvas, startServer, waitFrames, watchConsole, waitInPage } = require('./support/browser');
const { sharedBrowser } = require('./support/shared-browser');

const session = sharedBrowser({ serve: false });

test('opened as a file, without the shell, the page warns once and shows its initial scene', async () => {
  const page = await session.browser.context.newPage();
  const log = watchConsole(page);
  await page.goto(PAGE_FILE_URL);
  await waitFrames(page, 10);
  const first = await readCanvas(page);
  await waitFrames(page, 3);
  const second = await readCanvas(page);
  assert.ok(first.visible > 500, 'blossoms are drawn');
  assert.notEqual(first.hash, second.hash, 'and they move');
  await waitFrames(page, 10);
  assert.equal(log.warnings.length, 1, `warnings: ${JSON.stringify(log.warnings)}`);
  assert.match(log.warnings[0], /event interface is unavailable/);
  assert.deepEqual(log.errors, []);
  assert.deepEqual(
    await page.evaluate(() => [state.mode, state.focus, state.showNight, state.windX, state.windY, pointer.active]),
    ['aruvel', 'normal', false, 0.55, 0.35, false],
  );
  // The mouse drives the pointer when the page is previewed on its own.
  await page.mouse.move(300, 200);
  assert.deepEqual(await page.evaluate(() => [pointer.x, pointer.y, pointer.active]), [300, 200, true]);
  await page.close();
});

// Stands in for the shell's event module when no global is injected.
const EVENT_MODULE = `
  window.__moduleSubscribed = [];
  window.__moduleHandlers = {};
  export function listen(name, handler) {
    window.__moduleSubscribed.push(name);
    window.__moduleHandlers[name] = handler;
    return Promise.resolve(() => {});
  }
`;

test('without the global, the shell event module at /shell/event.js is used', async () => {
  const server = await startServer({ '/shell/event.js': { type: 'text/javascript', body: EVENT_MODULE } });
  const page = await session.browser.context.newPage();
  const log = watchConsole(page);
  try {
    await page.goto(`${server.url}/index.html`);
    await waitInPage(page, () => window.__moduleSubscribed && window.__moduleSubscribed.length === 6);
    assert.deepEqual(await page.evaluate(() => window.__moduleSubscribed), [
      'aruvel-paused-changed',
      'aruvel-night-changed',
      'aruvel-mode-changed',
      'aruvel-focus-changed',
      'aruvel-cursor-moved',
      'aruvel-power-saving-changed',
    ]);
    await page.evaluate(() => {
      const send = (name, payload) => window.__moduleHandlers[name]({ event: name, payload });
      send('aruvel-mode-changed', 'spark');
      send('aruvel-focus-changed', 'quiet');
      send('aruvel-cursor-moved', ['480', 270]);
    });
    assert.deepEqual(await page.evaluate(() => [state.mode, state.focus, pointer.x, pointer.y, state.windX]), [
      'spark',
      'quiet',
      480,
      270,
      0.55,
    ]);
    assert.deepEqual(log.warnings, []);
    assert.deepEqual(log.errors, []);
  } finally {
    await page.close();
    await server.close();
  }
});
