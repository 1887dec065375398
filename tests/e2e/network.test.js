// The page needs nothing from the network and gets nothing: every way a
// page script could reach a local server that is really listening fails,
// and the server sees no connection, while the page draws and hears the
// host's events.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const http = require('node:http');
const { startDesktop } = require('./desktop');
const { startPetalune } = require('./petalune');
const { waitFor } = require('./processes');
const { stopAfterEach } = require('./teardown');

let desktop;
let app;
let server;

stopAfterEach(() => [app, desktop]);
test.afterEach(async () => {
  await new Promise((resolve) => (server ? server.close(resolve) : resolve()));
});

// Each attempt settles with "reached" or "blocked", never hangs.
const ATTEMPTS = {
  fetch: (url) => `fetch('${url}/fetch').then(() => 'reached', () => 'blocked')`,
  XMLHttpRequest: (url) => `new Promise((resolve) => { const x = new XMLHttpRequest();
    x.onload = () => resolve('reached'); x.onerror = () => resolve('blocked');
    try { x.open('GET', '${url}/xhr'); x.send(); } catch { resolve('blocked'); } })`,
  WebSocket: (url) => `new Promise((resolve) => { try { const s = new WebSocket('${url.replace('http', 'ws')}/ws');
    s.onopen = () => resolve('reached'); s.onerror = () => resolve('blocked'); } catch { resolve('blocked'); } })`,
  image: (url) => `new Promise((resolve) => { const i = new Image();
    i.onload = () => resolve('reached'); i.onerror = () => resolve('blocked'); i.src = '${url}/image.png'; })`,
  'script import': (url) => `import('${url}/module.js').then(() => 'reached', () => 'blocked')`,
};

test('no page-side request reaches a listening local server; the page still draws and gets its events', async () => {
  const connections = [];
  server = http.createServer((request, response) => {
    response.setHeader('Access-Control-Allow-Origin', '*');
    response.end('reached');
  });
  server.on('connection', (socket) => connections.push(socket.remoteAddress));
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const url = `http://127.0.0.1:${server.address().port}`;
  // The server answers whoever asks outside the page.
  assert.equal(await (await fetch(`${url}/check`)).text(), 'reached');
  connections.length = 0;

  desktop = await startDesktop();
  app = await startPetalune(desktop);
  for (const [name, attempt] of Object.entries(ATTEMPTS)) {
    assert.equal(await app.evaluate(attempt(url)), 'blocked', name);
  }
  assert.deepEqual(connections, [], 'the server saw no connection from the page');

  const before = await app.evaluate('state.animationFrame');
  await waitFor(async () => (await app.evaluate('state.animationFrame')) > before, { what: 'another frame' });
  await app.click('Spark');
  await waitFor(async () => (await app.pageState()).mode === 'spark', { what: 'the mode event' });
});
