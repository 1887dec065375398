// What saving power costs against mains power, in one program: the real
// program (a test build, with the page hook) on an Xvfb 1920x1080 desktop
// with openbox and picom, and a stand-in UPower on a private system bus that
// the bench switches between mains and battery, M B B M ..., in each scene.
// Per scene it prints, over adjacent mains/battery pairs, the battery/mains
// ratios of the frames drawn per second, the CPU of everything a frame passes
// through and the CPU per frame (median [min, max]).
//
//   node bench/host/power-cpu.js [BINARY] [--rounds N] [--seconds S] [--json FILE]
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startDesktop } = require('../../tests/e2e/desktop');
const { startPetalune } = require('../../tests/e2e/petalune');
const { sleep, waitFor } = require('../../tests/e2e/processes');
const { startPrivateSystemBus, startStandIn } = require('../../tests/e2e/system-bus');
const { measureWindow, pairRatios, summary } = require('./measure');

const SCENES = [
  { name: 'blossoms', enter: async () => {} },
  { name: 'magic+night', enter: async (app) => { await app.click('Magic'); await app.click('夜桜背景を表示'); } },
];

function parseArguments(argv) {
  const options = { binary: null, rounds: 3, seconds: 10, settle: 3, json: null };
  for (let i = 0; i < argv.length; i += 1) {
    const arg = argv[i];
    if (arg === '--rounds') options.rounds = Number(argv[++i]);
    else if (arg === '--seconds') options.seconds = Number(argv[++i]);
    else if (arg === '--settle') options.settle = Number(argv[++i]);
    else if (arg === '--json') options.json = argv[++i];
    else options.binary = path.resolve(arg);
  }
  return options;
}

async function main() {
  const options = parseArguments(process.argv.slice(2));
  // What the stand-ins need of a test: a place for their clean-up.
  const cleanups = [];
  const owner = { after: (fn) => cleanups.push(fn) };
  const desktop = await startDesktop();
  let app;
  try {
    const address = await startPrivateSystemBus(owner);
    const power = await startStandIn(owner, address, 'fake-power.py');
    app = await startPetalune(desktop, {
      ...(options.binary ? { binary: options.binary } : {}),
      extraEnv: { DBUS_SYSTEM_BUS_ADDRESS: address },
    });
    await app.countFrames();
    console.log(`${app.binary}\n${options.rounds} rounds, ${options.seconds} s per state, ${os.cpus().length} cores, load ${os.loadavg()[0].toFixed(1)}`);
    const results = {};
    for (const scene of SCENES) {
      await scene.enter(app);
      const sequence = [];
      for (let round = 0; round < options.rounds; round += 1) {
        for (const variant of round % 2 === 0 ? ['a', 'b'] : ['b', 'a']) {
          const battery = variant === 'b';
          await power.tell(battery ? 'battery' : 'mains');
          await waitFor(() => app.evaluate(`state.savingPower === ${battery}`), { what: 'the page to follow the power' });
          await sleep(options.settle * 1000);
          const result = await measureWindow(desktop, app, options.seconds);
          sequence.push({ variant, result: { [scene.name]: result } });
          console.log(`  ${scene.name} ${battery ? 'battery' : 'mains  '} ${result.fps.toFixed(1)} drawn/s, ${result.total.toFixed(2)} cores`);
        }
      }
      results[scene.name] = sequence;
      const pairs = pairRatios(sequence, scene.name);
      console.log(`  ${scene.name}, battery / mains (median [min, max] over ${pairs.length} pairs):`);
      console.log(`    frames drawn per second ${summary(pairs.map((p) => p.fps))}`);
      console.log(`    CPU per second          ${summary(pairs.map((p) => p.total))}`);
      console.log(`    CPU per frame drawn     ${summary(pairs.map((p) => p.msPerFrame))}`);
    }
    if (options.json) fs.writeFileSync(options.json, JSON.stringify({ options, results }, null, 2));
  } finally {
    await app?.stop();
    await desktop.stop();
    for (const cleanup of cleanups.reverse()) await cleanup();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
