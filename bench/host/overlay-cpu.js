// Measures what the running overlay costs in CPU on a throwaway Xvfb desktop:
// the host process alone and together with its web processes, while paused
// (the host's own steady cost: the 24 ms pointer stream) and while running.
// Not a test; run it by hand after building:
//   node bench/host/overlay-cpu.js [seconds per phase]
'use strict';

const os = require('node:os');
const { startDesktop } = require('../../tests/e2e/desktop');
const { startPetalune } = require('../../tests/e2e/petalune');
const { childrenOf, sleep } = require('../../tests/e2e/processes');
const { cpuTicks, TICKS_PER_SECOND } = require('./measure');

async function measure(app, seconds) {
  const host = await app.pid;
  const all = () => [host, ...childrenOf(host)];
  const before = new Map(all().map((pid) => [pid, cpuTicks(pid)]));
  await sleep(seconds * 1000);
  let hostTicks = cpuTicks(host) - before.get(host);
  let totalTicks = 0;
  for (const pid of all()) totalTicks += cpuTicks(pid) - (before.get(pid) ?? 0);
  const percent = (ticks) => ((ticks / TICKS_PER_SECOND / seconds) * 100).toFixed(1);
  return { host: percent(hostTicks), total: percent(totalTicks) };
}

async function main() {
  const seconds = Number(process.argv[2] || 10);
  const desktop = await startDesktop();
  let app;
  try {
    app = await startPetalune(desktop);
    await sleep(3000); // past the start-up work
    await app.click('停止');
    const paused = await measure(app, seconds);
    await app.click('再開');
    const running = await measure(app, seconds);
    console.log(`CPU over ${seconds} s per phase on ${os.cpus().length} cores (100% = one core):`);
    console.log(`  paused : host ${paused.host}%, host + web engine ${paused.total}%`);
    console.log(`  running: host ${running.host}%, host + web engine ${running.total}%`);
  } finally {
    await app?.stop();
    await desktop.stop();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
