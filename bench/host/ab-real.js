// A/B benchmark of the real program: two builds (test builds, with the page
// hook) run one after the other, A B B A ..., each on a fresh Xvfb desktop
// with openbox and picom, through the same scenes. For each scene it
// measures, over a fixed window, the frames the page drew and the CPU taken
// by everything a frame passes through: the host, its web and network
// processes, the X server and the compositor (and the window manager).
// It prints each scene's B/A ratios, one per adjacent A/B pair, as median
// with min and max: absolute figures on a shared machine mean little.
//
//   node bench/host/ab-real.js A_BINARY B_BINARY [--rounds N] [--seconds S]
//        [--env-a NAME=VALUE ...] [--env-b NAME=VALUE ...] [--json FILE]
//
// Build another revision with bench/host/build-revision.sh REV; it prints
// the binary to pass here.
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startDesktop } = require('../../tests/e2e/desktop');
const { startPetalune } = require('../../tests/e2e/petalune');
const { sleep } = require('../../tests/e2e/processes');
const { measureWindow, pairRatios, summary } = require('./measure');

// Each scene is reached from the one before it through the menu, as a user
// would; the counter sees the page's own animation frames.
const SCENES = [
  { name: 'blossoms', enter: async () => {} },
  { name: 'magic+night', enter: async (app) => { await app.click('Magic'); await app.click('夜桜背景を表示'); } },
  { name: 'paused', enter: async (app) => { await app.click('停止'); } },
];

function parseArguments(argv) {
  const options = { binaries: [], rounds: 3, seconds: 12, settle: 3, env: { a: {}, b: {} }, json: null };
  for (let i = 0; i < argv.length; i += 1) {
    const arg = argv[i];
    if (arg === '--rounds') options.rounds = Number(argv[++i]);
    else if (arg === '--seconds') options.seconds = Number(argv[++i]);
    else if (arg === '--settle') options.settle = Number(argv[++i]);
    else if (arg === '--json') options.json = argv[++i];
    else if (arg === '--env-a' || arg === '--env-b') {
      const [name, ...value] = argv[++i].split('=');
      options.env[arg.slice(-1)][name] = value.join('=');
    } else options.binaries.push(path.resolve(arg));
  }
  if (options.binaries.length !== 2) {
    throw new Error('usage: node bench/host/ab-real.js A_BINARY B_BINARY [--rounds N] [--seconds S]');
  }
  return options;
}

async function oneRun(binary, env, options) {
  const desktop = await startDesktop();
  let app;
  try {
    app = await startPetalune(desktop, { binary, extraEnv: env });
    await app.countFrames();
    const results = {};
    for (const scene of SCENES) {
      await scene.enter(app);
      await sleep(options.settle * 1000);
      results[scene.name] = await measureWindow(desktop, app, options.seconds);
    }
    return results;
  } catch (error) {
    throw new Error(`${error.message}\nprogram output:\n${app?.output().slice(-3000)}`);
  } finally {
    await app?.stop();
    await desktop.stop();
  }
}

function firstLine(error) {
  const text = String(error.message);
  const abort = /\*\* \([^)]*\): ERROR \*\*: [^\n]*/.exec(text);
  return abort ? abort[0] : text.split('\n')[0].slice(0, 160);
}

function describe(label, run) {
  const line = Object.entries(run).map(([scene, r]) => {
    const roles = Object.entries(r.cores).map(([k, v]) => `${k} ${v.toFixed(2)}`).join(' ');
    return `${scene}: ${r.fps.toFixed(1)} fps, ${r.total.toFixed(2)} cores (${roles})`;
  });
  console.log(`  ${label}  ${line.join(' | ')}`);
}

async function main() {
  const options = parseArguments(process.argv.slice(2));
  const order = [];
  for (let round = 0; round < options.rounds; round += 1) order.push(...(round % 2 === 0 ? ['a', 'b'] : ['b', 'a']));
  console.log(`A = ${options.binaries[0]} ${JSON.stringify(options.env.a)}`);
  console.log(`B = ${options.binaries[1]} ${JSON.stringify(options.env.b)}`);
  console.log(`${options.rounds} rounds, ${options.seconds} s per scene, ${os.cpus().length} cores, load ${os.loadavg()[0].toFixed(1)}`);
  const runs = { a: [], b: [] };
  const failures = { a: 0, b: 0 };
  const sequence = [];
  for (const variant of order) {
    const binary = options.binaries[variant === 'a' ? 0 : 1];
    // The software GL stack crashes a web process now and then, and one that
    // dies while starting takes the program with it: such a run is counted
    // and made again.
    let result;
    for (let attempt = 1; !result; attempt += 1) {
      try {
        result = await oneRun(binary, options.env[variant], options);
      } catch (error) {
        failures[variant] += 1;
        console.log(`  ${variant.toUpperCase()}  run failed (${firstLine(error)})${attempt < 3 ? ', once more' : ''}`);
        if (attempt >= 3) throw error;
      }
    }
    runs[variant].push(result);
    sequence.push({ variant, result });
    describe(variant.toUpperCase(), result);
  }
  console.log(`runs that failed and were made again: A ${failures.a}, B ${failures.b}`);
  console.log('\nB/A per scene (median [min, max] over adjacent pairs):');
  for (const { name } of SCENES) {
    const pairs = pairRatios(sequence, name);
    const rows = [
      ['frames per second', pairs.map((p) => p.fps)],
      ['total CPU (cores)', pairs.map((p) => p.total)],
      ['CPU per frame', pairs.map((p) => p.msPerFrame).filter((v) => Number.isFinite(v))],
      ...['host', 'web', 'x', 'compositor'].map((role) => [`  ${role} CPU`, pairs.map((p) => p.cores[role])]),
    ];
    console.log(`  ${name}`);
    for (const [label, values] of rows) {
      if (values.length > 0) console.log(`    ${label.padEnd(20)} ${summary(values)}`);
    }
  }
  if (options.json) fs.writeFileSync(options.json, JSON.stringify({ options, failures, sequence }, null, 2));
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
