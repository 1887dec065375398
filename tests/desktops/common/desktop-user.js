// The user a desktop session runs as. The compositors refuse root (sway), or
// give root's clients less than their own user's (KWin's fake input looks
// at the client's program in /proc), and GNOME Shell wants a user of its
// own; so when the tests run as root, the session and the clients that must
// look like its user's run as "nobody". As anyone else, everything runs as
// that user.
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const USER = 'nobody';
const asRoot = process.getuid() === 0;
// Debian's nobody:nogroup.
const uid = asRoot ? 65534 : process.getuid();
const gid = asRoot ? 65534 : process.getgid();

// A command run as the desktop's user: [command, args] for spawn.
const asDesktopUser = (command, args = []) => (asRoot
  ? ['setpriv', ['--reuid=nobody', '--regid=nogroup', '--clear-groups', command, ...args]]
  : [command, args]);

// Gives paths (not followed into) to the desktop's user.
function giveToDesktopUser(...paths) {
  if (asRoot) for (const file of paths) fs.lchownSync(file, uid, gid);
}

// A fresh folder the desktop's user owns.
function desktopFolder(prefix, mode = 0o700) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  fs.chmodSync(folder, mode);
  giveToDesktopUser(folder);
  return folder;
}

module.exports = { USER, asRoot, uid, gid, asDesktopUser, giveToDesktopUser, desktopFolder };
