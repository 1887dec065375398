// What the whole program costs while nothing of it shows. Runs two builds of
// the program (test builds, with the page hook), BEFORE and AFTER, one after
// the other, A B B A ..., each on a fresh Xvfb 1920x1080 desktop with openbox
// and picom, through the same states: running (blossoms), paused, over a
// full-screen window, behind the lock screen (GNOME's ActiveChanged signal)
// and with the X server's screen saver on. In each state it counts the page's
// frames and the CPU of everything a frame passes through (host, web and
// network processes, X server, compositor, window manager) and prints, per
// build and state, the frames per second, the CPU in cores, and its ratio to
// the paused BEFORE build of the same pair (median [min, max] over pairs).
//
//   node bench/host/hidden-cpu.js BEFORE_BINARY AFTER_BINARY [--rounds N]
//        [--seconds S] [--settle S] [--states paused,locked,...] [--json FILE]
//
// Paused is always measured: it is what the others are compared with.
//
// bench/host/build-revision.sh REV builds a revision and prints its binary.
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startDesktop, openClient } = require('../../tests/e2e/desktop');
const { startPetalune } = require('../../tests/e2e/petalune');
const { run, sleep } = require('../../tests/e2e/processes');
const { measureWindow, median } = require('./measure');

function parseArguments(argv) {
  const options = { binaries: [], rounds: 2, seconds: 10, settle: 3, states: null, json: null };
  for (let i = 0; i < argv.length; i += 1) {
    const arg = argv[i];
    if (arg === '--rounds') options.rounds = Number(argv[++i]);
    else if (arg === '--seconds') options.seconds = Number(argv[++i]);
    else if (arg === '--settle') options.settle = Number(argv[++i]);
    else if (arg === '--json') options.json = argv[++i];
    else if (arg === '--states') options.states = new Set(['paused', ...argv[++i].split(',')]);
    else options.binaries.push(path.resolve(arg));
  }
  if (options.binaries.length !== 2) {
    throw new Error('usage: node bench/host/hidden-cpu.js BEFORE_BINARY AFTER_BINARY [--rounds N] [--seconds S]');
  }
  return options;
}

// Each state: how to enter it from running and how to leave it again.
function states(desktop, app, client) {
  const x = (command, ...args) => run(command, args, { env: desktop.env });
  const lockScreen = (active) => run('gdbus', ['emit', '--session', '--object-path', '/org/gnome/ScreenSaver',
    '--signal', 'org.gnome.ScreenSaver.ActiveChanged', String(active)], { env: app.env });
  return [
    { name: 'running', enter: async () => {}, leave: async () => {} },
    { name: 'paused', enter: () => app.click('停止'), leave: () => app.click('再開') },
    {
      name: 'full-screen',
      enter: async () => {
        await x('xdotool', 'windowactivate', '--sync', client.id);
        await x('wmctrl', '-i', '-r', client.id, '-b', 'add,fullscreen');
      },
      leave: () => x('wmctrl', '-i', '-r', client.id, '-b', 'remove,fullscreen'),
    },
    { name: 'locked', enter: () => lockScreen(true), leave: () => lockScreen(false) },
    { name: 'blanked', enter: () => x('xset', 's', 'activate'), leave: () => x('xset', 's', 'reset') },
  ];
}

async function oneRun(binary, options) {
  const desktop = await startDesktop();
  let app;
  let client;
  try {
    app = await startPetalune(desktop, { binary });
    await app.countFrames();
    client = await openClient(desktop, 'xev', ['-geometry', '400x300+100+100', '-name', 'video'], 'video');
    const results = {};
    for (const state of states(desktop, app, client).filter((s) => !options.states || options.states.has(s.name))) {
      await state.enter();
      await sleep(options.settle * 1000);
      const { fps, total } = await measureWindow(desktop, app, options.seconds);
      results[state.name] = { fps, cores: total };
      await state.leave();
      await sleep(1000);
    }
    return results;
  } catch (error) {
    throw new Error(`${error.message}\nprogram output:\n${app?.output().slice(-3000)}`);
  } finally {
    await client?.stop();
    await app?.stop();
    await desktop.stop();
  }
}

function spread(values) {
  const f = (v) => v.toFixed(3);
  return `${f(median(values))} [${f(Math.min(...values))}, ${f(Math.max(...values))}]`;
}

async function main() {
  const options = parseArguments(process.argv.slice(2));
  console.log(`BEFORE = ${options.binaries[0]}\nAFTER  = ${options.binaries[1]}`);
  console.log(`${options.rounds} rounds, ${options.seconds} s per state, ${os.cpus().length} cores, load ${os.loadavg()[0].toFixed(1)}`);
  const sequence = [];
  for (let round = 0; round < options.rounds; round += 1) {
    for (const variant of round % 2 === 0 ? ['before', 'after'] : ['after', 'before']) {
      const binary = options.binaries[variant === 'before' ? 0 : 1];
      let result;
      // A web process that dies while starting takes the program with it
      // (software GL): such a run is made again.
      for (let attempt = 1; !result; attempt += 1) {
        try {
          result = await oneRun(binary, options);
        } catch (error) {
          console.log(`  ${variant} run failed (${String(error.message).split('\n')[0]})`);
          if (attempt >= 3) throw error;
        }
      }
      sequence.push({ round, variant, result });
      console.log(`  ${variant.padEnd(6)} ${Object.entries(result)
        .map(([s, r]) => `${s} ${r.cores.toFixed(3)} cores ${r.fps.toFixed(1)} fps`).join(' | ')}`);
    }
  }
  console.log('\nper state: frames per second; CPU of all processes in cores; CPU / paused BEFORE of the same round');
  console.log('(median [min, max] over rounds)');
  const stateNames = Object.keys(sequence[0].result);
  for (const variant of ['before', 'after']) {
    for (const name of stateNames) {
      const fps = [];
      const cores = [];
      const ratios = [];
      for (let round = 0; round < options.rounds; round += 1) {
        const mine = sequence.find((s) => s.round === round && s.variant === variant).result[name];
        const base = sequence.find((s) => s.round === round && s.variant === 'before').result.paused;
        fps.push(mine.fps);
        cores.push(mine.cores);
        if (base.cores > 0) ratios.push(mine.cores / base.cores);
      }
      console.log(`  ${variant.padEnd(6)} ${name.padEnd(11)} ${spread(fps)} fps   ${spread(cores)} cores   ` +
        `${ratios.length > 0 ? spread(ratios) : 'n/a'} x paused before`);
    }
  }
  if (options.json) fs.writeFileSync(options.json, JSON.stringify({ options, sequence }, null, 2));
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
