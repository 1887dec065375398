// Captures docs/overlay.png: the real overlay over a few X clients on a
// throwaway desktop. Not a test; run it by hand after building:
//   node tests/e2e/capture-screenshot.js [output.png]
'use strict';

const path = require('node:path');
const { startDesktop, openClient } = require('./desktop');
const { startPetalune } = require('./petalune');
const { run, sleep, waitFor } = require('./processes');

async function main() {
  const output = process.argv[2] || path.resolve(__dirname, '../../docs/overlay.png');
  const desktop = await startDesktop();
  const clients = [];
  let app;
  try {
    await run('xsetroot', ['-solid', '#3b4a5c'], { env: desktop.env, allowFailure: true });
    app = await startPetalune(desktop);
    clients.push(await openClient(desktop, 'xclock', ['-geometry', '360x360+380+300', '-name', 'clock', '-update', '1'], 'clock'));
    clients.push(await openClient(desktop, 'xlogo', ['-geometry', '420x320+1000+420', '-name', 'logo'], 'logo'));
    await app.click('遊びすぎ');
    await app.click('夜桜背景を表示');
    await run('xdotool', ['mousemove', '1500', '300'], { env: desktop.env });
    await waitFor(async () => (await app.pageState()).showNight, { what: 'the night background' });
    // Let the blossoms spread over the whole screen first.
    await sleep(15000);
    await run('import', ['-silent', '-window', 'root', '-resize', '50%', output], { env: desktop.env });
    console.log(`wrote ${output}`);
  } finally {
    for (const client of clients) await client.stop();
    await app?.stop();
    await desktop.stop();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
