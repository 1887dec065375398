// The Debian package as a user gets it: built the way a packager builds it
// (scripts/package.sh), its control fields and files, what lintian says of
// it, and the program unpacked from it running on a real desktop.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { startDesktop, openClient, screenshotRegion } = require('../e2e/desktop');
const { startPetalune } = require('../e2e/petalune');
const { run, waitFor } = require('../e2e/processes');

const REPO = path.resolve(__dirname, '../..');
// The version is set once, by project(VERSION) in the top-level CMakeLists.txt.
const VERSION = fs.readFileSync(path.join(REPO, 'CMakeLists.txt'), 'utf8')
  .match(/^project\(petalune VERSION (\S+)/m)[1];
let deb;

test.before(async () => {
  // A fresh Release build takes a few minutes on two cores; later runs
  // rebuild only what changed.
  const built = await run('bash', [path.join(REPO, 'scripts/package.sh')], { timeout: 20 * 60 * 1000 });
  deb = built.stdout.trim().split('\n').pop();
});

async function field(name) {
  return (await run('dpkg-deb', ['--field', deb, name])).stdout.trim();
}

test('the package is named, described and depends on what the binary links', async () => {
  const arch = (await run('dpkg', ['--print-architecture'])).stdout.trim();
  assert.equal(path.basename(deb), `petalune_${VERSION}_${arch}.deb`);
  assert.equal(await field('Package'), 'petalune');
  assert.equal(await field('Version'), VERSION);
  assert.equal(await field('Architecture'), arch);
  assert.match(await field('Maintainer'), /^[^<>]+ <[^@<>\s]+@[^@<>\s]+>$/);
  assert.match(await field('Section'), /^\S+$/);
  const description = (await field('Description')).split('\n');
  assert.ok(description[0].length > 0 && description[0].length < 80, `synopsis: ${description[0]}`);
  assert.ok(description.length > 2, 'a long description follows the synopsis');
  // dpkg-shlibdeps looked at the binary: the three toolkits it is built on,
  // each with a version floor, under the names of the release it was built
  // on (Debian 13 renamed some for 64-bit time: libgtk-3-0t64).
  const depends = await field('Depends');
  for (const library of ['libgtk-3-0', 'libwebkit2gtk-4.1-0', 'libayatana-appindicator3-1', 'libbrotli1']) {
    assert.match(depends, new RegExp(`(^|, )${library.replace(/\./g, '\\.')}(t64)? \\(>= [^)]+\\)`), depends);
  }
});

test('the package holds the program, its icons, desktop entry, GNOME Shell extension, man page and copyright', async () => {
  const listing = (await run('dpkg-deb', ['--contents', deb])).stdout;
  const files = listing.split('\n').filter((line) => line.startsWith('-'))
    .map((line) => line.split(/\s+/).slice(5).join(' ').replace(/^\.\//, '')).sort();
  assert.deepEqual(files, [
    'usr/bin/petalune',
    'usr/share/applications/com.petalune.desktop',
    'usr/share/doc/petalune/changelog.gz',
    'usr/share/doc/petalune/copyright',
    'usr/share/gnome-shell/extensions/petalune@com.petalune/extension.js',
    'usr/share/gnome-shell/extensions/petalune@com.petalune/metadata.json',
    'usr/share/icons/hicolor/256x256/apps/com.petalune.png',
    'usr/share/icons/hicolor/512x512@2/apps/com.petalune.png',
    'usr/share/man/man1/petalune.1.gz',
    'usr/share/petalune/icons/icon.png',
  ]);
  assert.match(listing, /^-rwxr-xr-x root\/root .* \.\/usr\/bin\/petalune$/m);
  // Starting with the session is the user's choice: nothing autostarts.
  assert.doesNotMatch(listing, /etc\/xdg\/autostart/);
});

test('the man page renders cleanly and names the settings file and the environment', async (t) => {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'petalune-deb-'));
  t.after(() => fs.rmSync(root, { recursive: true, force: true }));
  await run('dpkg-deb', ['-x', deb, root]);
  const page = await run('man', ['--warnings', '-l', path.join(root, 'usr/share/man/man1/petalune.1.gz')],
    { env: { ...process.env, MANWIDTH: '80', MAN_KEEP_FORMATTING: '' } });
  assert.equal(page.stderr, '', 'groff reports no problem');
  const text = page.stdout.replace(/.\x08/g, '');
  for (const words of ['com.petalune/settings.json', 'XDG_CONFIG_HOME', 'HOME', 'DISPLAY', '~/.config/autostart']) {
    assert.ok(text.includes(words), `the man page mentions ${words}`);
  }
  assert.match(text, new RegExp(`^Petalune ${VERSION.replace(/\./g, '\\.')} `, 'm'), 'the footer names the version');
  const changelog = zlib.gunzipSync(fs.readFileSync(path.join(root, 'usr/share/doc/petalune/changelog.gz')));
  assert.equal(changelog.toString('utf8').split('\n')[0].split(' ')[1], `(${VERSION})`,
    'the newest changelog entry is this version');
  const entry = fs.readFileSync(path.join(root, 'usr/share/applications/com.petalune.desktop'), 'utf8');
  const icon = /^Icon=(.+)$/m.exec(entry)[1];
  assert.ok(fs.existsSync(path.join(root, `usr/share/icons/hicolor/256x256/apps/${icon}.png`)),
    'the desktop entry\'s icon is found by name in the hicolor theme');
  assert.match(entry, /^Exec=petalune$/m);
});

// GNOME 43 and 44 load an extension as a script, 45 and later as a module,
// and call one that does not list their release out of date.
test('the packaged GNOME Shell extension is the one this release\'s GNOME Shell runs', async (t) => {
  const shell = await run('gnome-shell', ['--version'], { allowFailure: true });
  const major = /GNOME Shell (\d+)/.exec(shell.stdout)?.[1];
  if (!major) {
    t.skip('no GNOME Shell here');
    return;
  }
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'petalune-deb-'));
  t.after(() => fs.rmSync(root, { recursive: true, force: true }));
  await run('dpkg-deb', ['-x', deb, root]);
  const folder = path.join(root, 'usr/share/gnome-shell/extensions/petalune@com.petalune');
  const metadata = JSON.parse(fs.readFileSync(path.join(folder, 'metadata.json'), 'utf8'));
  assert.ok(metadata['shell-version'].includes(major), `GNOME Shell ${major} is listed: ${metadata['shell-version']}`);
  const script = fs.readFileSync(path.join(folder, 'extension.js'), 'utf8');
  assert.equal(/^export default class /m.test(script), Number(major) >= 45, 'a module exactly from GNOME 45 on');
});

test('lintian finds no error in the package', async (t) => {
  const result = await run('lintian', ['--info', '--display-info', '--pedantic', deb],
    { allowFailure: true, timeout: 120000 });
  const tags = result.stdout.split('\n').filter((line) => /^[EWIP]: /.test(line));
  for (const tag of tags) t.diagnostic(tag);
  assert.deepEqual(tags.filter((line) => line.startsWith('E: ')), []);
  assert.ok(result.ok || tags.length > 0, `lintian itself failed: ${result.stderr}`);
});

// Where the package's files are, as a user gets them. In a throwaway root of
// another Debian release (tests/desktops/roots/root.sh says so in
// PETALUNE_THROWAWAY_ROOT) apt installs the package, with the dependencies
// that release resolves; anywhere else it is unpacked into a temporary
// folder, and the machine stays as it was.
const THROWAWAY_ROOT = process.env.PETALUNE_THROWAWAY_ROOT;
let installed;
async function packageRoot(t) {
  if (THROWAWAY_ROOT) {
    installed ??= run('apt-get', ['install', '-y', '--no-install-recommends', deb],
      { env: { ...process.env, DEBIAN_FRONTEND: 'noninteractive' }, timeout: 300000 });
    await installed;
    return '/';
  }
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'petalune-deb-'));
  t.after(() => fs.rmSync(root, { recursive: true, force: true }));
  await run('dpkg-deb', ['-x', deb, root]);
  return root;
}

test('apt installs the package with the dependencies of the release it was built on',
  { skip: !THROWAWAY_ROOT && 'installs system-wide: only in a throwaway root (tests/desktops/roots)' }, async (t) => {
    await packageRoot(t);
    const status = await run('dpkg-query', ['-W', '-f', '${Status} ${Version}', 'petalune']);
    assert.equal(status.stdout, `install ok installed ${VERSION}`);
    assert.ok(fs.existsSync('/usr/bin/petalune'));
  });

test('the program from the package shows the overlay and its menu', async (t) => {
  const root = await packageRoot(t);
  const binary = path.join(root, 'usr/bin/petalune');
  const desktop = await startDesktop();
  t.after(() => desktop.stop());
  // A white window to draw petals over; the strongest setting shows them soonest.
  const area = { x: 300, y: 200, width: 900, height: 600 };
  const white = await openClient(desktop, 'xev', ['-geometry', `${area.width}x${area.height}+${area.x}+${area.y}`,
    '-event', 'button', '-name', 'beneath'], 'beneath');
  t.after(() => white.stop());
  const app = await startPetalune(desktop, { binary, pageHook: false,
    settings: '{"night": false, "mode": "aruvel", "focus": "play"}' });
  t.after(() => app.stop());

  assert.equal(await app.statusItemProperty('IconName'), path.join(root, 'usr/share/petalune/icons/icon.png'));
  const labels = (await app.menuLayout()).map((entry) => entry.label).filter(Boolean);
  assert.deepEqual(labels.slice(0, 4), ['Quennor - Thimbrel', '操作', '停止', '夜桜背景を表示']);
  assert.equal((await app.menuEntry('遊びすぎ')).checked, true, 'the stored strength is marked');

  const overlay = await waitFor(async () => {
    const found = await run('xdotool', ['search', '--onlyvisible', '--pid', String(await app.pid), '--name', '^Petalune$'],
      { env: desktop.env, allowFailure: true });
    return found.ok ? found.stdout.trim() : null;
  }, { what: 'the overlay window' });
  const info = (await run('xwininfo', ['-id', overlay], { env: desktop.env })).stdout;
  assert.match(info, /Map State: IsViewable/);
  assert.match(info, new RegExp(`Width: ${desktop.width}\\n`));
  const inner = { x: area.x + 100, y: area.y + 60, width: area.width - 140, height: area.height - 100 };
  await waitFor(async () => {
    const shot = await screenshotRegion(desktop, inner);
    let pink = 0;
    for (let i = 0; i < shot.rgb.length; i += 3) {
      if (shot.rgb[i] > shot.rgb[i + 1] + 12 && shot.rgb[i] > 150) pink += 1;
    }
    return pink > 20;
  }, { timeout: 60000, interval: 500, what: 'petals drawn over the window beneath' });

  await app.click('終了', { allowFailure: true });
  assert.equal((await app.exited()).code, 0);
});

test('copied to ~/.config/autostart as the README says, the desktop entry starts the program with the session', async (t) => {
  const root = await packageRoot(t);
  const runner = fs.readdirSync('/usr/lib').map((dir) => path.join('/usr/lib', dir, 'openbox-xdg-autostart'))
    .find((file) => fs.existsSync(file));
  assert.ok(runner, 'openbox\'s XDG autostart runner is installed');
  // The session: the README's command (with the package's files under root,
  // / where it is installed), then the XDG autostart a session runs at login.
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'petalune-session-'));
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  const session = path.join(folder, 'session.sh');
  fs.writeFileSync(session, [
    '#!/bin/sh',
    'install -Dm644 "$AUTOSTART_ENTRY" "$HOME/.config/autostart/com.petalune.desktop"',
    `${runner} OPENBOX`,
    'exec sleep 600',
    '',
  ].join('\n'), { mode: 0o755 });
  const desktop = await startDesktop();
  t.after(() => desktop.stop());
  const app = await startPetalune(desktop, { binary: session, pageHook: false, extraEnv: {
    PATH: `${path.join(root, 'usr/bin')}:${process.env.PATH}`,
    AUTOSTART_ENTRY: path.join(root, 'usr/share/applications/com.petalune.desktop'),
  } });
  t.after(() => app.stop());
  assert.equal(await app.statusItemProperty('IconName'), path.join(root, 'usr/share/petalune/icons/icon.png'));
});
