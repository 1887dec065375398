// Soak benchmark (not a test): runs the heaviest scene (magic lights over
// the night sky at the playful strength) in the real program on a throwaway
// Xvfb + openbox + picom desktop for a set time, samples the resident (RSS)
// and proportional (PSS) memory of the host's overlay process and of its
// web process, and prints each one's growth in MiB per minute: the
// least-squares slope with its standard error and 95% interval. A leak
// shows as a slope whose interval lies clearly above zero.
//   node bench/host/memory-soak.js [minutes = 3] [seconds between samples = 5] [warm-up seconds = 30]
'use strict';

const fs = require('node:fs');
const { startDesktop } = require('../../tests/e2e/desktop');
const { startPetalune } = require('../../tests/e2e/petalune');
const { childrenOf, commandOf, sleep } = require('../../tests/e2e/processes');

const HEAVIEST = { night: true, mode: 'magic', focus: 'play' };

// RSS and PSS in KiB from smaps_rollup; null once the process is gone.
function memoryOf(pid) {
  try {
    const text = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(text)[1]);
    return { rss: field('Rss'), pss: field('Pss') };
  } catch {
    return null;
  }
}

// Two-sided 95% quantiles of Student's t for 1..30 degrees of freedom.
const T95 = [12.71, 4.303, 3.182, 2.776, 2.571, 2.447, 2.365, 2.306, 2.262, 2.228, 2.201, 2.179,
  2.16, 2.145, 2.131, 2.12, 2.11, 2.101, 2.093, 2.086, 2.08, 2.074, 2.069, 2.064, 2.06, 2.056,
  2.052, 2.048, 2.045, 2.042];
const t95 = (df) => (df <= 30 ? T95[df - 1] : 1.96 + 2.5 / df);

// Least squares of y on x: slope and its standard error.
function fitLine(points) {
  const n = points.length;
  const meanX = points.reduce((s, p) => s + p.x, 0) / n;
  const meanY = points.reduce((s, p) => s + p.y, 0) / n;
  let sxx = 0;
  let sxy = 0;
  for (const p of points) {
    sxx += (p.x - meanX) ** 2;
    sxy += (p.x - meanX) * (p.y - meanY);
  }
  const slope = sxy / sxx;
  const intercept = meanY - slope * meanX;
  const residual = points.reduce((s, p) => s + (p.y - intercept - slope * p.x) ** 2, 0);
  const standardError = Math.sqrt(residual / (n - 2) / sxx);
  return { slope, standardError };
}

async function main() {
  const minutes = Number(process.argv[2] || 3);
  const interval = Number(process.argv[3] || 5);
  const warmUp = Number(process.argv[4] || 30);
  const desktop = await startDesktop();
  let app;
  try {
    app = await startPetalune(desktop, { settings: JSON.stringify(HEAVIEST) });
    const host = await app.pid;
    const web = childrenOf(host).find((pid) => commandOf(pid).endsWith('WebKitWebProcess'));
    if (!web) throw new Error('no web process');
    console.log(`warming up for ${warmUp} s, then sampling every ${interval} s for ${minutes} min`);
    await sleep(warmUp * 1000);

    const series = { 'host RSS': [], 'host PSS': [], 'web RSS': [], 'web PSS': [] };
    const start = Date.now();
    while (Date.now() - start < minutes * 60000) {
      const at = (Date.now() - start) / 60000;
      const h = memoryOf(host);
      const w = memoryOf(web);
      if (!h || !w) throw new Error('a process ended during the soak (a crash?):\n' + app.output());
      series['host RSS'].push({ x: at, y: h.rss / 1024 });
      series['host PSS'].push({ x: at, y: h.pss / 1024 });
      series['web RSS'].push({ x: at, y: w.rss / 1024 });
      series['web PSS'].push({ x: at, y: w.pss / 1024 });
      await sleep(interval * 1000);
    }

    const parent = memoryOf(await app.supervisorPid);
    console.log(`${minutes} min of magic + night + play, ${series['host RSS'].length} samples`);
    console.log(`  supervising parent: RSS ${(parent.rss / 1024).toFixed(1)} MiB, PSS ${(parent.pss / 1024).toFixed(1)} MiB`);
    console.log('             first MiB   last MiB   slope MiB/min   (± standard error, 95% interval)');
    for (const [name, points] of Object.entries(series)) {
      const { slope, standardError } = fitLine(points);
      const half = t95(points.length - 2) * standardError;
      console.log(`  ${name.padEnd(9)} ${points[0].y.toFixed(1).padStart(10)} ${points.at(-1).y.toFixed(1).padStart(10)}`
        + `   ${slope.toFixed(3).padStart(8)}   (± ${standardError.toFixed(3)}, ${(slope - half).toFixed(3)} .. ${(slope + half).toFixed(3)})`);
    }
  } finally {
    await app?.stop();
    await desktop.stop();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
