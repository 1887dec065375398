// The status menu as a panel drives it over com.canonical.dbusmenu, with the
// settings file and the page's state checked after each choice.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startDesktop } = require('./desktop');
const { startPetalune } = require('./petalune');
const { run, waitFor, childrenOf, commandOf } = require('./processes');
const { stopAfterEach } = require('./teardown');

const DEFAULT_FILE = '{\n  "night": false,\n  "mode": "aruvel",\n  "focus": "normal"\n}';

let desktop;
let app;

test.beforeEach(async () => {
  desktop = await startDesktop();
});

stopAfterEach(() => [app, desktop]);

function marks(layout) {
  return Object.fromEntries(layout.filter((e) => e.checked !== undefined).map((e) => [e.label, e.checked]));
}

async function pageSettles(expected) {
  return waitFor(async () => {
    const page = await app.pageState();
    return Object.entries(expected).every(([key, value]) => page[key] === value) ? page : null;
  }, { timeout: 10000, what: `the page to show ${JSON.stringify(expected)}` });
}

test('with no settings file the menu shows the defaults and the status item its icon', async () => {
  app = await startPetalune(desktop);
  const layout = await app.menuLayout();
  assert.deepEqual(layout.map((e) => (e.type === 'separator' ? '---' : e.label)), [
    'Quennor - Thimbrel', '---', '操作', '停止', '夜桜背景を表示', '---', 'モードを選択', 'ARUVEL', 'Magic', 'Spark',
    'Veridelle', '---', '演出の強さ', '控えめ', '標準', '遊びすぎ', '---', '設定を初期化', 'Quennorを開く',
    'このアプリについて', '---', '終了',
  ]);
  assert.deepEqual(marks(layout), {
    ARUVEL: true, Magic: false, Spark: false, Veridelle: false, 控えめ: false, 標準: true, 遊びすぎ: false,
  });
  const headings = layout.filter((e) => e.type !== 'separator' && !e.enabled).map((e) => e.label);
  assert.deepEqual(headings, ['Quennor - Thimbrel', '操作', 'モードを選択', '演出の強さ']);

  // The icon resolves to the copy beside the build (or install), as a file
  // the panel can load; the tooltip text is the item's title.
  const icon = await app.statusItemProperty('IconName');
  assert.match(icon, /\/share\/petalune\/icons\/icon\.png$/);
  const identify = await run('identify', ['-format', '%m %[channels]', icon]);
  assert.match(identify.stdout, /^PNG srgba/);
  assert.equal(await app.statusItemProperty('Title'), 'Petalune by Quennor - Thimbrel');
  assert.equal(app.readSettings(), null, 'starting writes no settings file');
});

test('choices change the marks, the file and the page; pause is never stored', async () => {
  app = await startPetalune(desktop);

  await app.click('Magic');
  await waitFor(() => app.readSettings()?.includes('"magic"'), { what: 'settings.json to be written' });
  assert.equal(app.readSettings(), '{\n  "night": false,\n  "mode": "magic",\n  "focus": "normal"\n}');
  await pageSettles({ mode: 'magic' });
  assert.deepEqual(marks(await app.menuLayout()), {
    ARUVEL: false, Magic: true, Spark: false, Veridelle: false, 控えめ: false, 標準: true, 遊びすぎ: false,
  });

  // Choosing the marked entry again keeps it marked.
  await app.click('Magic');
  assert.equal((await app.menuEntry('Magic')).checked, true);

  const before = app.readSettings();
  await app.click('停止');
  await pageSettles({ paused: true });
  assert.equal((await app.menuEntry('再開')).enabled, true, 'pause relabels to 再開');
  assert.equal(app.readSettings(), before, 'pausing leaves the file alone');

  await app.click('夜桜背景を表示');
  await app.click('遊びすぎ');
  await pageSettles({ showNight: true, focus: 'play' });
  assert.ok(await app.menuEntry('夜桜背景を隠す'));
  assert.equal(app.readSettings(), '{\n  "night": true,\n  "mode": "magic",\n  "focus": "play"\n}');

  // Reset: running again, every setting back to its default, in the menu,
  // the file and on the page.
  await app.click('設定を初期化');
  await pageSettles({ paused: false, showNight: false, mode: 'aruvel', focus: 'normal' });
  await waitFor(() => app.readSettings() === DEFAULT_FILE, { what: 'the default file' });
  const layout = await app.menuLayout();
  assert.ok(layout.some((e) => e.label === '停止') && layout.some((e) => e.label === '夜桜背景を表示'));
  assert.deepEqual(marks(layout), {
    ARUVEL: true, Magic: false, Spark: false, Veridelle: false, 控えめ: false, 標準: true, 遊びすぎ: false,
  });
});

test('stored choices come back: marks at start and the page receives them', async () => {
  app = await startPetalune(desktop, { settings: '{"focus": "quiet", "mode": "veridelle", "night": true}' });
  const layout = await app.menuLayout();
  assert.ok(layout.some((e) => e.label === '夜桜背景を隠す'));
  assert.deepEqual(marks(layout), {
    ARUVEL: false, Magic: false, Spark: false, Veridelle: true, 控えめ: true, 標準: false, 遊びすぎ: false,
  });
  await pageSettles({ paused: false, showNight: true, mode: 'veridelle', focus: 'quiet' });
});

test('the about entry opens one dialog per choice, and quit ends with status 0', async () => {
  app = await startPetalune(desktop);
  const dialogs = async () => {
    const found = await run('xdotool', ['search', '--onlyvisible', '--pid', String(await app.pid), '--name', '^Petalune$'],
      { env: desktop.env, allowFailure: true });
    const ids = found.ok ? found.stdout.trim().split('\n') : [];
    const types = await Promise.all(ids.map(async (id) =>
      [id, (await run('xprop', ['-id', id, '_NET_WM_WINDOW_TYPE'], { env: desktop.env })).stdout]));
    return types.filter(([, type]) => type.includes('_NET_WM_WINDOW_TYPE_DIALOG')).map(([id]) => id);
  };
  await app.click('このアプリについて');
  await app.click('このアプリについて');
  const [first] = await waitFor(async () => {
    const open = await dialogs();
    return open.length === 2 ? open : null;
  }, { timeout: 10000, what: 'two about dialogs' });

  // Its one button, the default, closes a dialog; the other stays.
  await run('xdotool', ['windowactivate', '--sync', first, 'key', '--clearmodifiers', 'Return'], { env: desktop.env });
  await waitFor(async () => (await dialogs()).length === 1, { timeout: 10000, what: 'one dialog to close' });

  // The process ends at once, so the click's reply never comes.
  await app.click('終了', { allowFailure: true });
  const { code } = await app.exited();
  assert.equal(code, 0);
});

test('the site entry hands the address to xdg-open and reaps it', async () => {
  // A stand-in xdg-open, first on the program's PATH, writes down what it got.
  const bin = fs.mkdtempSync(path.join(os.tmpdir(), 'petalune-bin-'));
  const record = path.join(bin, 'opened.txt');
  fs.writeFileSync(path.join(bin, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$#" "$@" > '${record}'\n`, { mode: 0o755 });
  try {
    app = await startPetalune(desktop, { extraEnv: { PATH: `${bin}:${process.env.PATH}` } });
    await app.click('Quennorを開く');
    const opened = await waitFor(() => fs.existsSync(record) && fs.readFileSync(record, 'utf8'),
      { timeout: 10000, what: 'xdg-open to run' });
    assert.equal(opened, '1\nhttps://quennor.example/\n');
    // The ended child is reaped by the program's loop: besides the web
    // engine's helpers no child is left, not even a zombie.
    const pid = await app.pid;
    await waitFor(() => childrenOf(pid).every((child) => commandOf(child).includes('WebKit')),
      { timeout: 10000, what: 'the child to be reaped' });
    assert.equal(app.readSettings(), null, 'opening the site stores nothing');
  } finally {
    fs.rmSync(bin, { recursive: true, force: true });
  }
});
