// KWin runs the program's pointer script with the user's rights. With
// XDG_RUNTIME_DIR naming a folder that others may write, another user plants,
// where the script would go, a link to a file of the user's and a file of
// their own, open to everyone. Neither is written: the script goes into the
// private folder that holds the program's lock, and the pointer still works.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startKwin, startPointer } = require('./session');
const { uid: desktopUid, asRoot, desktopFolder, giveToDesktopUser } = require('../common/desktop-user');
const { startPetalune } = require('../../e2e/petalune');
const { run, waitFor } = require('../../e2e/processes');

let session;
let pointer;
let app;
const scratch = [];

test.after(async () => {
  await app?.stop();
  await pointer?.stop();
  await session?.stop();
  for (const folder of scratch) fs.rmSync(folder, { recursive: true, force: true });
});

// A user id that no one on this machine has, standing for the other user.
const OTHER = 0x70000000 + (process.pid % 0xffff);

// Runs a command as the other user (as root), or as ourselves elsewhere.
const asOther = (command, args) => run(...(asRoot
  ? ['setpriv', [`--reuid=${OTHER}`, `--regid=${OTHER}`, '--clear-groups', command, ...args]]
  : [command, args]));

test('files another user plants where the KWin script would go are neither followed nor written', async () => {
  session = await startKwin();
  pointer = await startPointer(session);

  // Open to all, without the sticky bit: anyone may add and remove names.
  const shared = fs.mkdtempSync(path.join(os.tmpdir(), 'petalune-shared-runtime-'));
  scratch.push(shared);
  fs.chmodSync(shared, 0o777);
  const victimFolder = desktopFolder('petalune-victim-');
  scratch.push(victimFolder);
  const victim = path.join(victimFolder, 'notes.txt');
  fs.writeFileSync(victim, 'the user\'s notes\n');
  giveToDesktopUser(victim);
  fs.chmodSync(victimFolder, 0o755);

  // The name the script was once written under, and the program's own names.
  const planted = {
    [`petalune-kwin-cursor-${desktopUid}.js`]: 'link',
    'com.petalune.kwin-cursor.js': 'file',
    'com.petalune.status-icon.png': 'link',
  };
  for (const [name, kind] of Object.entries(planted)) {
    const at = path.join(shared, name);
    if (kind === 'link') await asOther('ln', ['-s', victim, at]);
    else await asOther('sh', ['-c', 'umask 0; echo "// theirs" > "$0"', at]);
  }
  const before = Object.fromEntries(Object.keys(planted).map((name) => [name, fs.lstatSync(path.join(shared, name))]));

  app = await startPetalune(session, { bus: session.env.DBUS_SESSION_BUS_ADDRESS, user: session.user,
    extraEnv: { XDG_RUNTIME_DIR: shared } });
  // The pointer comes through the script, loaded from the private folder.
  await pointer.move(200, 150);
  await waitFor(async () => {
    const seen = await app.evaluate('({ x: pointer.x, y: pointer.y, active: pointer.active })');
    return seen.x === 200 && seen.y === 150 && seen.active;
  }, { timeout: 15000, what: 'the page\'s pointer to reach 200,150' });

  assert.equal(fs.readFileSync(victim, 'utf8'), 'the user\'s notes\n', 'the file behind the link is untouched');
  assert.equal(fs.readFileSync(path.join(shared, 'com.petalune.kwin-cursor.js'), 'utf8'), '// theirs\n',
    'the other user\'s file holds nothing of the program');
  // (GLib's dconf keeps a folder of its own in any runtime folder it is given.)
  const ours = fs.readdirSync(shared).filter((name) => name !== 'dconf');
  assert.deepEqual(ours.sort(), Object.keys(planted).sort(), 'nothing new of the program\'s in the shared folder');
  for (const [name, stat] of Object.entries(before)) {
    assert.equal(fs.lstatSync(path.join(shared, name)).ino, stat.ino, `${name} is still the planted one`);
  }
  const script = path.join(app.home, '.cache', 'com.petalune', 'com.petalune.kwin-cursor.js');
  const made = fs.lstatSync(script);
  assert.ok(made.isFile(), 'the script lies in the private folder');
  assert.equal(made.mode & 0o777, 0o600);
  assert.equal(made.uid, desktopUid);
});
