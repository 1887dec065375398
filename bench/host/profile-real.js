// Where a frame's CPU goes in the real program: runs one scene on a fresh
// Xvfb + openbox + picom desktop and samples the host, its web process, the
// X server and the compositor with `perf record` (the cpu-clock software
// event, so it works without hardware counters), then prints each one's
// hottest shared objects and symbols.
//
//   node bench/host/profile-real.js [BINARY] [--scene blossoms|magic+night|paused]
//        [--seconds S] [--env NAME=VALUE ...] [--keep DIR]
'use strict';

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startDesktop } = require('../../tests/e2e/desktop');
const { startPetalune, BINARY } = require('../../tests/e2e/petalune');
const { childrenOf, commandOf, run, sleep } = require('../../tests/e2e/processes');

const SCENES = {
  blossoms: async () => {},
  'magic+night': async (app) => { await app.click('Magic'); await app.click('夜桜背景を表示'); },
  paused: async (app) => { await app.click('停止'); },
};

function parseArguments(argv) {
  const options = { binary: BINARY, scene: 'blossoms', seconds: 10, env: {}, keep: null };
  for (let i = 0; i < argv.length; i += 1) {
    const arg = argv[i];
    if (arg === '--scene') options.scene = argv[++i];
    else if (arg === '--seconds') options.seconds = Number(argv[++i]);
    else if (arg === '--keep') options.keep = argv[++i];
    else if (arg === '--env') {
      const [name, ...value] = argv[++i].split('=');
      options.env[name] = value.join('=');
    } else options.binary = path.resolve(arg);
  }
  if (!SCENES[options.scene]) throw new Error(`unknown scene ${options.scene}`);
  return options;
}

function record(pid, seconds, file) {
  return new Promise((resolve) => {
    const perf = spawn('perf', ['record', '-q', '-e', 'cpu-clock', '-F', '499', '-g', '-p', String(pid),
      '-o', file, '--', 'sleep', String(seconds)], { stdio: 'ignore' });
    perf.on('exit', resolve);
    perf.on('error', resolve);
  });
}

async function report(file, sortKeys, limit) {
  const result = await run('perf', ['report', '-i', file, '--stdio', '--no-children', '--sort', sortKeys,
    '--percent-limit', '1.5', '-g', 'none'], { allowFailure: true, timeout: 120000 });
  return result.stdout.split('\n').filter((line) => line && !line.startsWith('#')).slice(0, limit).join('\n');
}

async function main() {
  const options = parseArguments(process.argv.slice(2));
  const dir = options.keep ?? fs.mkdtempSync(path.join(os.tmpdir(), 'petalune-profile-'));
  fs.mkdirSync(dir, { recursive: true });
  const desktop = await startDesktop();
  let app;
  try {
    app = await startPetalune(desktop, { binary: options.binary, extraEnv: options.env });
    await SCENES[options.scene](app);
    await sleep(3000);
    const host = await app.pid;
    const targets = { host, x: desktop.pids.xvfb, compositor: desktop.pids.picom };
    for (const pid of childrenOf(host)) {
      if (commandOf(pid).endsWith('WebKitWebProcess')) targets.web = pid;
    }
    await Promise.all(Object.entries(targets).map(([role, pid]) =>
      record(pid, options.seconds, path.join(dir, `${role}.data`))));
    for (const role of Object.keys(targets)) {
      const file = path.join(dir, `${role}.data`);
      console.log(`==== ${role} (pid ${targets[role]}): samples by shared object`);
      console.log(await report(file, 'dso', 12));
      console.log(`---- ${role}: by symbol`);
      console.log(await report(file, 'dso,sym', 25));
    }
  } finally {
    await app?.stop();
    await desktop.stop();
    if (!options.keep) fs.rmSync(dir, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
