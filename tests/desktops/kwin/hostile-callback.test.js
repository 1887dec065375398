// The program takes the pointer's place from the KWin script it loads, as
// calls on the session bus. Any other client may make the same call, and
// KWin itself may send what the script's values turn into: a call from
// anyone but KWin moves nothing; wrong types and counts are answered and
// dropped; after a flood the program takes the next place sent.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { startKwin, startPointer, runKwinScript } = require('./session');
const { asDesktopUser } = require('../common/desktop-user');
const { startPetalune } = require('../../e2e/petalune');
const { run, sleep, waitFor } = require('../../e2e/processes');

let session;
let pointer;
let app;

test.before(async () => {
  session = await startKwin();
  pointer = await startPointer(session);
  app = await startPetalune(session, { bus: session.env.DBUS_SESSION_BUS_ADDRESS, user: session.user });
  await waitFor(() => app.findMenu(), { what: 'the program on the bus' });
});

test.after(async () => {
  await app?.stop();
  await pointer?.stop();
  await session?.stop();
});

const pagePointer = () => app.evaluate('[pointer.x, pointer.y]');

async function pageSees(x, y) {
  let seen;
  await waitFor(async () => {
    seen = await pagePointer();
    return seen[0] === x && seen[1] === y;
  }, { timeout: 15000, what: `the page's pointer at ${x}, ${y}` })
    .catch((error) => { throw new Error(`${error.message}; it is at ${seen}`); });
}

test('a call of the pointer callback from another client of the bus moves nothing', async () => {
  await pointer.move(300, 200);
  await pageSees(300, 200);
  const [command, args] = asDesktopUser('gdbus', ['call', '--session', '--dest', app.busName,
    '--object-path', '/com/petalune/KwinCursor', '--method', 'com.petalune.KwinCursor.Moved', '10', '20']);
  const called = await run(command, args, { env: session.env, allowFailure: true });
  assert.equal(called.ok, false, 'answered with an error');
  await sleep(1000);
  assert.deepEqual(await pagePointer(), [300, 200]);
});

test('KWin calling with wrong types, wrong counts and by the ten thousand: answered, and the program takes the next good place', async () => {
  const call = (...values) => `callDBus(${JSON.stringify(app.busName)}, '/com/petalune/KwinCursor', ` +
    `'com.petalune.KwinCursor', 'Moved'${values.map((value) => `, ${value}`).join('')});`;
  await pointer.move(310, 210);
  await pageSees(310, 210);
  const wrong = await runKwinScript(session, [
    call("'x'", "'y'"), call(5), call(1, 2, 3), call('[1]', '[2]'), call('true', 'false'), call(),
    call("'12'", "'34'"), call('{}', 'null'),
  ].join('\n'));
  await sleep(3000);
  assert.deepEqual(await pagePointer(), [310, 210], 'nothing of the wrong calls reached the page');
  // (The bus itself turns away what is beyond its limit of calls waiting
  // for an answer, so only what comes after the flood is sure to arrive.)
  const flood = await runKwinScript(session, `for (let i = 0; i < 20000; i += 1) ${call('i % 1900', '500')}`);
  await waitFor(async () => (await pagePointer())[1] === 500, { timeout: 15000, what: 'the flood to arrive' });
  await sleep(3000);
  const after = await runKwinScript(session, call(123, 456));
  await pageSees(123, 456);
  // Unloaded only now: KWin drops the calls of a script it unloads.
  for (const script of [wrong, flood, after]) await script.unload();
  // And the program goes on: the real pointer reaches the page again.
  await pointer.move(640, 360);
  await pageSees(640, 360);
});
