// The overlay window on a real X11 desktop: where it is, how the window
// manager sees it, that it shows what lies beneath with petals drawn over it,
// that clicks pass through it, and that the page learns where the pointer is.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { startDesktop, openClient, screenshotRegion } = require('./desktop');
const { startPetalune } = require('./petalune');
const { run, waitFor } = require('./processes');
const { assemblePageScript } = require('../../scripts/page-parts');
const { stopAfterEach } = require('./teardown');

let desktop;
let app;

test.beforeEach(async () => {
  desktop = await startDesktop();
  app = await startPetalune(desktop);
});

stopAfterEach(() => [app, desktop]);

async function overlayWindowId() {
  const result = await run('xdotool', ['search', '--onlyvisible', '--pid', String(await app.pid), '--name', '^Petalune$'],
    { env: desktop.env });
  const ids = result.stdout.trim().split('\n');
  assert.equal(ids.length, 1, `one visible overlay window, found ${ids}`);
  return ids[0];
}

test('the overlay covers the screen above other windows and stays out of taskbars', async () => {
  const id = await overlayWindowId();
  const info = (await run('xwininfo', ['-id', id], { env: desktop.env })).stdout;
  const field = (name) => new RegExp(`${name}:\\s+(\\S+)`).exec(info)[1];
  assert.equal(field('Absolute upper-left X'), '0');
  assert.equal(field('Absolute upper-left Y'), '0');
  assert.equal(field('Width'), String(desktop.width));
  assert.equal(field('Height'), String(desktop.height));
  assert.equal(field('Map State'), 'IsViewable');
  // Unmanaged: no window manager frame (which would catch clicks), above
  // managed windows, on every desktop, and never listed in a taskbar.
  assert.equal(field('Override Redirect State'), 'yes');
  const clients = (await run('xprop', ['-root', '_NET_CLIENT_LIST'], { env: desktop.env })).stdout;
  assert.ok(!clients.includes(`0x${Number(id).toString(16)}`), `not in the client list: ${clients}`);
  const props = (await run('xprop', ['-id', id], { env: desktop.env })).stdout;
  assert.match(props, /_NET_WM_STATE\(ATOM\) = .*_NET_WM_STATE_ABOVE/);
  assert.match(props, /_NET_WM_STATE_SKIP_TASKBAR/);
  assert.match(props, /_NET_WM_STATE_SKIP_PAGER/);
  // The page's CSS viewport is the screen.
  assert.deepEqual(await app.evaluate('[innerWidth, innerHeight]'), [desktop.width, desktop.height]);
});

test('a window beneath shows through with petals over it and gets the clicks', async () => {
  // xev's white window, opened after the overlay, prints every button press.
  const area = { x: 300, y: 200, width: 900, height: 600 };
  const xev = await openClient(desktop, 'xev', ['-geometry', `${area.width}x${area.height}+${area.x}+${area.y}`,
    '-event', 'button', '-name', 'beneath'], 'beneath');
  try {
    // More blossoms, so the area catches some soon.
    await app.click('遊びすぎ');
    const inner = { x: area.x + 100, y: area.y + 60, width: area.width - 140, height: area.height - 100 };
    const petalsOverBeneath = () => waitFor(async () => {
      const shot = await screenshotRegion(desktop, inner);
      let white = 0;
      let pink = 0;
      for (let i = 0; i < shot.rgb.length; i += 3) {
        const [r, g, b] = [shot.rgb[i], shot.rgb[i + 1], shot.rgb[i + 2]];
        if (r === 255 && g === 255 && b === 255) white += 1;
        else if (r > g + 12 && r > 150) pink += 1;
      }
      const total = shot.rgb.length / 3;
      return pink > 20 && white > total * 0.5 ? { white, pink, total } : null;
    }, { timeout: 30000, interval: 500, what: 'petals drawn over the white window beneath' });
    const counts = await petalsOverBeneath();
    assert.ok(counts.white > counts.total * 0.5, 'the window beneath is mostly visible');

    await run('xdotool', ['mousemove', String(area.x + 450), String(area.y + 300), 'click', '1'], { env: desktop.env });
    await waitFor(() => /ButtonPress event/.test(xev.output()) && /ButtonRelease event/.test(xev.output()),
      { timeout: 10000, what: 'xev to see the click' });
    // The click raised and focused that window; the overlay stays above it.
    await petalsOverBeneath();
  } finally {
    await xev.stop();
  }
});

test('the page follows the pointer in its own coordinates', async () => {
  for (const [x, y] of [[345, 234], [1900, 1070], [0, 0]]) {
    await run('xdotool', ['mousemove', String(x), String(y)], { env: desktop.env });
    const pointer = await waitFor(async () => {
      const { pointer: p } = await app.pageState();
      return p.x === x && p.y === y ? p : null;
    }, { timeout: 10000, what: `the page's pointer to reach ${x},${y}` });
    assert.deepEqual(pointer, { x, y });
  }
  // The wind the page derives from the pointer: strongest to the right and
  // upwards in the bottom-right corner.
  await run('xdotool', ['mousemove', String(desktop.width - 1), String(desktop.height - 1)], { env: desktop.env });
  const wind = await waitFor(async () => {
    const w = await app.evaluate('({ x: state.windX, y: state.windY })');
    return w.x > 2 ? w : null;
  }, { timeout: 10000, what: 'the wind to follow the pointer' });
  assert.ok(wind.y < 0, `wind y ${wind.y}`);
});

test('the page comes from the program itself, and nothing else does', async () => {
  const served = await app.evaluate(`(async () => {
    const script = await fetch('aruvel.js');
    const text = await script.text();
    const missing = await Promise.all(['settings.json', '../CMakeLists.txt', 'index.htm'].map(
      (name) => fetch(name).then((r) => 'served ' + r.status, () => 'refused')));
    // As base64 of its UTF-8 bytes: the hook's answer keeps plain quotes only.
    const bytes = new TextEncoder().encode(text);
    let binary = '';
    for (const byte of bytes) binary += String.fromCharCode(byte);
    return { href: location.href, script: btoa(binary), missing };
  })()`);
  const { script, ...rest } = served;
  const text = Buffer.from(script, 'base64').toString('utf8');
  assert.deepEqual(rest, {
    href: 'petalune://app/index.html',
    missing: ['refused', 'refused', 'refused'],
  });
  // The program serves the page's parts joined in the loader's order, as the
  // tests and benchmarks assemble them.
  assert.ok(text === assemblePageScript(), `served aruvel.js (${text.length} characters) is not the assembled script`);
  assert.deepEqual(await app.evaluate('[document.contentType, document.characterSet]'), ['text/html', 'UTF-8']);
});

test('at scale factor 2 the overlay still covers the screen and the pointer is in CSS pixels', async () => {
  await app.stop();
  app = await startPetalune(desktop, { extraEnv: { GDK_SCALE: '2' } });
  const info = (await run('xwininfo', ['-id', await overlayWindowId()], { env: desktop.env })).stdout;
  assert.match(info, /Width: 1920\n/);
  assert.match(info, /Height: 1080\n/);
  assert.deepEqual(await app.evaluate('[innerWidth, innerHeight, devicePixelRatio]'), [960, 540, 2]);
  await run('xdotool', ['mousemove', '300', '100'], { env: desktop.env });
  await waitFor(async () => {
    const { pointer } = await app.pageState();
    return pointer.x === 150 && pointer.y === 50;
  }, { timeout: 10000, what: 'the pointer at 150,50 CSS pixels' });
});
