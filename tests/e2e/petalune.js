// Runs the real program (its test build, which adds a session-bus hook to
// read the page) inside its own D-Bus session with its own HOME, and drives
// its status menu the way a panel does, over com.canonical.dbusmenu.
'use strict';

const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { run, sleep, waitFor, exited, stopProcess, childrenOf, commandOf } = require('./processes');

const REPO = path.resolve(__dirname, '../..');
const BINARY = process.env.PETALUNE_E2E_BINARY
  || path.join(REPO, process.env.PETALUNE_BUILD_DIR ?? 'build', 'bin/petalune-e2e');
const HOOK = ['--dest', 'com.petalune.TestHook', '--object-path', '/com/petalune/TestHook'];

// Counts the page's animation frames in window.__benchFrames. A counter with
// frame requests of its own would keep frames coming while the page wants
// none, so it wraps the requests the page makes and counts their callbacks.
// Of those, the frames that drew anything on the page's canvas are counted
// in window.__drawnFrames: saving power, the page moves its scene on every
// frame but draws only on every other one.
const INSTALL_FRAME_COUNTER = `(() => {
  if (window.__benchFrames === undefined) {
    window.__benchFrames = 0;
    window.__drawnFrames = 0;
    let drew = false;
    const context = document.getElementById('aruvel-canvas').getContext('2d');
    for (const name of ['clearRect', 'fillRect', 'drawImage', 'fill', 'stroke']) {
      const call = context[name];
      context[name] = function (...args) {
        drew = true;
        return call.apply(this, args);
      };
    }
    const request = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) => request((t) => {
      window.__benchFrames += 1;
      drew = false;
      callback(t);
      if (drew) window.__drawnFrames += 1;
    });
  }
  return true;
})()`;

// dbus-run-session starts a private session bus and runs the program in it;
// the little sh hands the bus address out on descriptor 3 so the test can
// talk to the same bus, then becomes the program.
const LAUNCH = 'printf "%s\\n" "$DBUS_SESSION_BUS_ADDRESS" >&3; exec "$0"';
// The same, with the program's own output (and its web processes') in the
// file named by $1, apart from what the bus and its services print.
const LAUNCH_OWN_LOG = 'printf "%s\\n" "$DBUS_SESSION_BUS_ADDRESS" >&3; exec "$0" >"$1" 2>&1';

// binary: another build of the program, e.g. an installed one; without the
// test hook (pageHook false) the page cannot be read and is not waited for.
// extraEnv: more environment for the program, e.g. a PATH with stand-ins.
// configHome: a configuration folder of the caller's (XDG_CONFIG_HOME) that
// outlives the run; by default the settings live in the temporary HOME.
// bus: the address of a session bus to join (the desktop's own, where its
// compositor and tray are) instead of a private one; user: a user name to
// run the program as (with bus only), for a compositor that serves some
// things only to clients of its own user.
// ownLog: the program's output goes to programOutput() alone, not output().
async function startPetalune(desktop, { settings, binary = BINARY, pageHook = true, extraEnv = {}, configHome, bus, user, ownLog = false } = {}) {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'petalune-home-'));
  const settingsFile = path.join(configHome ?? path.join(home, '.config'), 'com.petalune', 'settings.json');
  if (settings !== undefined) {
    fs.mkdirSync(path.dirname(settingsFile), { recursive: true });
    fs.writeFileSync(settingsFile, settings);
  }
  // The runtime folder holds the one-copy lock: a folder per test keeps
  // parallel test programs from seeing each other. A launch also looks for a
  // copy in $TMPDIR/petalune-<uid>, where copies go that have no private
  // folder: a temporary folder per test keeps other test runs' out of sight.
  const runtimeDir = path.join(home, 'runtime');
  fs.mkdirSync(runtimeDir, { mode: 0o700 });
  const tmpDir = path.join(home, 'tmp');
  fs.mkdirSync(tmpDir, { mode: 0o700 });
  if (user) chownTree(home, user);
  const env = { ...desktop.env, XDG_RUNTIME_DIR: runtimeDir, TMPDIR: tmpDir, ...extraEnv, HOME: home };
  delete env.XDG_CONFIG_HOME;
  if (configHome) env.XDG_CONFIG_HOME = configHome;
  delete env.DBUS_SESSION_BUS_ADDRESS;
  // The output goes to a file: the bus daemon and the services it starts
  // inherit it and may outlive the program for a moment.
  const logFile = path.join(home, 'output.log');
  const log = fs.openSync(logFile, 'w');
  if (bus) {
    env.DBUS_SESSION_BUS_ADDRESS = bus;
    const [command, args] = user
      ? ['setpriv', [`--reuid=${idOf(user, '-u')}`, `--regid=${idOf(user, '-g')}`, '--clear-groups', binary]]
      : [binary, []];
    // A process group of its own, led by the program itself (setpriv execs it).
    const session = spawn(command, args, { env, stdio: ['ignore', log, log], detached: true });
    fs.closeSync(log);
    const output = () => (fs.existsSync(logFile) ? fs.readFileSync(logFile, 'utf8') : '');
    const app = new Petalune({ session, binary, home, settingsFile, env, output });
    // No bus daemon of its own to end: the whole group goes at once.
    app.sharedBus = true;
    try {
      await app.ready({ pageHook });
    } catch (error) {
      const printed = output();
      await app.stop();
      throw new Error(`${error.message}\nprogram output:\n${printed}`);
    }
    return app;
  }
  // A process group of its own: the bus daemon and the services it starts
  // (the accessibility bus) can all be ended with the session.
  const programLog = path.join(home, 'program.log');
  const launch = ownLog ? ['sh', '-c', LAUNCH_OWN_LOG, binary, programLog] : ['sh', '-c', LAUNCH, binary];
  const session = spawn('dbus-run-session', ['--', ...launch],
    { env, stdio: ['ignore', log, log, 'pipe'], detached: true });
  fs.closeSync(log);
  const readLog = (file) => (fs.existsSync(file) ? fs.readFileSync(file, 'utf8') : '');
  const output = () => readLog(logFile);
  const busAddress = await new Promise((resolve, reject) => {
    let text = '';
    session.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve(text.trim());
    });
    session.on('exit', () => reject(new Error(`the session ended before starting the program: ${output()}`)));
  });
  session.stdio[3].destroy();
  const app = new Petalune({ session, binary, home, settingsFile,
    env: { ...env, DBUS_SESSION_BUS_ADDRESS: busAddress }, output });
  app.programOutput = () => readLog(programLog);
  try {
    await app.ready({ pageHook });
  } catch (error) {
    const printed = output();  // read before stop() removes the home folder holding it
    await app.stop();
    throw new Error(`${error.message}\nprogram output:\n${printed}`);
  }
  return app;
}

class Petalune {
  // asUser(command, args) -> [command, args]: how to run a D-Bus tool as the
  // user whose session bus the program is on (the GNOME tests' shell runs
  // as another user than the test).
  constructor({ session, binary, home, settingsFile, env, output, asUser = (c, a) => [c, a] }) {
    this.session = session;
    this.asUser = asUser;
    this.binary = binary;
    this.home = home;
    this.settingsFile = settingsFile;
    this.env = env;
    this.output = output;
  }

  // Waits for the page and the status item, at start and after the overlay
  // process was started again (its page and its bus connection are new).
  async ready({ pageHook = true } = {}) {
    if (pageHook) {
      await waitFor(() => this.evaluate('typeof state === "object" && typeof pointer === "object"'),
        { timeout: 60000, what: 'the page to load' });
    }
    await waitFor(() => this.findMenu(), { timeout: 30000, what: 'the status item' });
  }

  // The supervising parent: the child of dbus-run-session that runs our
  // binary, or the started process itself on a shared bus.
  get supervisorPid() {
    if (this.sharedBus) return Promise.resolve(this.session.pid);
    return waitFor(() => childrenOf(this.session.pid).find((pid) => commandOf(pid) === this.binary),
      { what: 'the program process' });
  }

  // The overlay process (window, menu, web processes): the parent's child
  // running the same binary. A build from before the supervising parent (an
  // older revision a benchmark compares with) is one process, whose web
  // processes hang directly under it.
  get pid() {
    return this.supervisorPid.then((parent) => waitFor(() => {
      const children = childrenOf(parent);
      const overlay = children.find((pid) => commandOf(pid) === this.binary);
      if (overlay) return overlay;
      return children.some((pid) => commandOf(pid).endsWith('WebKitWebProcess')) ? parent : undefined;
    }, { what: 'the overlay process' }));
  }

  async webProcesses() {
    return childrenOf(await this.pid).filter((pid) => commandOf(pid).endsWith('WebKitWebProcess'));
  }

  gdbus(args, options = {}) {
    return run(...this.asUser('gdbus', ['call', '--session', ...args]), { env: this.env, ...options });
  }

  // Evaluates JavaScript in the page and gives back its value.
  async evaluate(script) {
    const result = await this.gdbus([...HOOK, '--method', 'com.petalune.TestHook.Evaluate', script]);
    // gdbus prints ('<json>',) with the JSON as a GVariant string literal.
    const literal = /^\('(.*)',\)$/s.exec(result.stdout.trim());
    if (!literal) throw new Error(`unexpected answer from the page hook: ${result.stdout}`);
    return JSON.parse(parseGVariantString(literal[1]));
  }

  // Hides the overlay window and shows it again, as a hide reason does.
  hideAndShowOverlay() {
    return this.gdbus([...HOOK, '--method', 'com.petalune.TestHook.HideAndShowOverlay']);
  }

  // From the page's next frame request on, window.__benchFrames counts the
  // frames the page draws; frameCount() reads it.
  countFrames() {
    return this.evaluate(INSTALL_FRAME_COUNTER);
  }

  frameCount() {
    return this.evaluate('window.__benchFrames');
  }

  // The frames counted so far and, of those, the frames that drew: { frames, drawn }.
  frameCounts() {
    return this.evaluate('({ frames: window.__benchFrames, drawn: window.__drawnFrames })');
  }

  pageState() {
    return this.evaluate('({ paused: state.paused, showNight: state.showNight, mode: state.mode, focus: state.focus, pointer: { x: pointer.x, y: pointer.y } })');
  }

  // Finds the status item's menu as a panel learns of it: some connection
  // on the bus exports a StatusNotifierItem object, which names its menu.
  async findMenu() {
    const names = await this.gdbus(['--dest', 'org.freedesktop.DBus', '--object-path', '/org/freedesktop/DBus',
      '--method', 'org.freedesktop.DBus.ListNames']);
    for (const [, name] of names.stdout.matchAll(/'(:[\d.]+)'/g)) {
      const tree = await run(...this.asUser('gdbus', ['introspect', '--session', '--dest', name, '--object-path',
        '/org/ayatana/NotificationItem']), { env: this.env, allowFailure: true, timeout: 5000 });
      const node = /node (\w+) \{/.exec(tree.stdout);
      if (!tree.ok || !node) continue;
      this.busName = name;
      this.itemPath = `/org/ayatana/NotificationItem/${node[1]}`;
      const menu = await this.gdbus(['--dest', name, '--object-path', this.itemPath, '--method',
        'org.freedesktop.DBus.Properties.Get', 'org.kde.StatusNotifierItem', 'Menu']);
      this.menuPath = /objectpath '([^']+)'/.exec(menu.stdout)[1];
      return true;
    }
    return false;
  }

  async statusItemProperty(name) {
    const result = await this.gdbus(['--dest', this.busName, '--object-path', this.itemPath, '--method',
      'org.freedesktop.DBus.Properties.Get', 'org.kde.StatusNotifierItem', name]);
    return parseGVariantString(/<'((?:[^'\\]|\\.)*)'>/.exec(result.stdout)[1]);
  }

  // The menu's entries in order: { id, label, enabled, type, checked }.
  async menuLayout() {
    const args = () => ['--dest', this.busName, '--object-path', this.menuPath, '--method',
      'com.canonical.dbusmenu.GetLayout', '--', '0', '-1', '[]'];
    let result = await this.gdbus(args(), { allowFailure: true });
    if (!result.ok && /ServiceUnknown|NameHasNoOwner/.test(result.stderr)) {
      // The overlay process was restarted after a crash and its status item
      // came back under a new bus name; a panel follows it, so do we, and
      // say so: the crash shows in the test's output, not as a menu error.
      console.error(`# the status item moved to a new bus name; program output:\n${this.output()}`);
      await waitFor(() => this.findMenu(), { timeout: 30000, what: 'the status item to come back' });
      result = await this.gdbus(args());
    } else if (!result.ok) {
      throw new Error(`gdbus ${args().join(' ')} failed: ${result.stderr}`);
    }
    return parseLayout(result.stdout);
  }

  async menuEntry(label) {
    const entry = (await this.menuLayout()).find((e) => e.label === label);
    if (!entry) throw new Error(`no menu entry "${label}"`);
    return entry;
  }

  // Sends the "clicked" event a panel sends when the user chooses an entry.
  async click(label, options = {}) {
    const entry = await this.menuEntry(label);
    return this.gdbus(['--dest', this.busName, '--object-path', this.menuPath, '--method',
      'com.canonical.dbusmenu.Event', '--', String(entry.id), 'clicked', '<int32 0>', '0'], options);
  }

  readSettings() {
    return fs.existsSync(this.settingsFile) ? fs.readFileSync(this.settingsFile, 'utf8') : null;
  }

  exited() {
    return exited(this.session);
  }

  // Ends the program, then its session, once: later calls wait for the same
  // end rather than signal a process group whose id may be reused by then.
  stop() {
    this.stopping ??= this.end();
    return this.stopping;
  }

  // dbus-run-session ends its bus daemon once the program is gone; whatever
  // is left of the group goes too.
  async end() {
    if (this.session.exitCode === null && this.session.signalCode === null && !this.sharedBus) {
      const pid = childrenOf(this.session.pid).find((p) => commandOf(p) === this.binary);
      if (pid) killQuietly(pid);
      await Promise.race([exited(this.session), sleep(5000)]);
    }
    killQuietly(-this.session.pid);
    await stopProcess(this.session);
    fs.rmSync(this.home, { recursive: true, force: true });
  }
}

// A user's id (-u) or group id (-g).
function idOf(user, which) {
  return Number(execFileSync('id', [which, user]).toString());
}

function chownTree(folder, user) {
  const [id, group] = [idOf(user, '-u'), idOf(user, '-g')];
  for (const entry of [folder, ...fs.readdirSync(folder, { recursive: true }).map((e) => path.join(folder, e))]) {
    fs.chownSync(entry, id, group);
  }
}

function killQuietly(pid) {
  try {
    process.kill(pid, 'SIGKILL');
  } catch {
    // already gone
  }
}

// A GVariant string literal's body, as gdbus prints it, back to its text.
function parseGVariantString(body) {
  return body.replace(/\\(u[0-9a-fA-F]{4}|U[0-9a-fA-F]{8}|x[0-9a-fA-F]{2}|.)/g, (_, escape) => {
    if (/^[uUx]/.test(escape)) return String.fromCodePoint(parseInt(escape.slice(1), 16));
    return { n: '\n', t: '\t', r: '\r' }[escape] ?? escape;
  });
}

// The flat dbusmenu layout gdbus prints: <(id, {properties}, @av [])> per entry.
function parseLayout(text) {
  const entries = [];
  const entryPattern = /<\((\d+), \{([^}]*)\}, (?:@av )?\[\]\)>/g;
  for (const match of text.matchAll(entryPattern)) {
    const properties = {};
    for (const property of match[2].matchAll(/'([\w-]+)': <(?:'((?:[^'\\]|\\.)*)'|([^>]*))>/g)) {
      properties[property[1]] = property[2] !== undefined ? parseGVariantString(property[2]) : property[3];
    }
    entries.push({
      id: Number(match[1]),
      label: properties.label,
      type: properties.type ?? 'standard',
      enabled: properties.enabled !== 'false',
      checked: properties['toggle-type'] === 'checkmark' ? properties['toggle-state'] === '1' : undefined,
    });
  }
  return entries;
}

module.exports = { startPetalune, parseLayout, parseGVariantString, Petalune, BINARY };
