// Small helpers of the host benchmarks: the frames and CPU of the running
// program over a window of time, a process's CPU time from /proc, and B/A
// ratios over adjacent pairs of an interleaved run order.
'use strict';

const fs = require('node:fs');
const { childrenOf, sleep } = require('../../tests/e2e/processes');

const TICKS_PER_SECOND = 100; // USER_HZ on Linux

// utime + stime of one process, in clock ticks; 0 once it has gone.
function cpuTicks(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return Number(fields[11]) + Number(fields[12]);
  } catch {
    return 0;
  }
}

// Every process whose CPU a frame costs, grouped by role: the program, its
// web engine, the X server, the compositor and the window manager.
async function processGroups(desktop, app) {
  const host = await app.pid;
  const engine = childrenOf(host);
  return {
    host: [host],
    web: engine,
    x: [desktop.pids.xvfb],
    compositor: [desktop.pids.picom, desktop.pids.openbox],
  };
}

function ticksOf(groups) {
  const out = {};
  for (const [role, pids] of Object.entries(groups)) {
    out[role] = new Map(pids.map((pid) => [pid, cpuTicks(pid)]));
  }
  return out;
}

// Watches the running program for `seconds`: the frames its page drew per
// second, and the CPU, in cores, of each role's processes and of all of them
// (with the CPU per frame, in milliseconds, when there were frames).
async function measureWindow(desktop, app, seconds) {
  // The web processes are looked up afresh: one may have been replaced.
  const groups = await processGroups(desktop, app);
  const frames0 = (await app.frameCounts()).drawn;
  const before = ticksOf(groups);
  const t0 = process.hrtime.bigint();
  await sleep(seconds * 1000);
  const after = ticksOf(groups);
  const elapsed = Number(process.hrtime.bigint() - t0) / 1e9;
  // Saving power the page is called for frames it does not draw.
  const frames = (await app.frameCounts()).drawn - frames0;
  if (!Number.isFinite(frames)) {
    // A page loaded afresh (the overlay process was started again) has no
    // counter: the run is made again rather than measured without frames.
    throw new Error('the page lost its frame counter: the overlay was started again');
  }
  const cores = {};
  let total = 0;
  for (const role of Object.keys(groups)) {
    let ticks = 0;
    for (const [pid, t] of after[role]) ticks += t - (before[role].get(pid) ?? t);
    cores[role] = ticks / TICKS_PER_SECOND / elapsed;
    total += cores[role];
  }
  const fps = frames / elapsed;
  return { fps, cores, total, msPerFrame: frames > 0 ? (total * 1000) / fps : null };
}

// sequence: [{ variant: 'a' | 'b', result: { [scene]: measurement } }] in run
// order A B B A ...; each consecutive two form a pair that ran side by side.
// Gives, per pair, B's measurement divided by A's, field by field.
function pairRatios(sequence, scene) {
  const ratios = [];
  for (let i = 0; i + 1 < sequence.length; i += 2) {
    const first = sequence[i];
    const second = sequence[i + 1];
    if (first.variant === second.variant) continue;
    const a = (first.variant === 'a' ? first : second).result[scene];
    const b = (first.variant === 'b' ? first : second).result[scene];
    ratios.push(divide(b, a));
  }
  return ratios;
}

function divide(b, a) {
  if (typeof b === 'number') return a > 0 && b !== null ? b / a : NaN;
  if (b === null || a === null) return NaN;
  const out = {};
  for (const key of Object.keys(b)) out[key] = divide(b[key], a[key]);
  return out;
}

function median(values) {
  const sorted = [...values].sort((x, y) => x - y);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

function summary(values) {
  const finite = values.filter(Number.isFinite);
  if (finite.length === 0) return 'n/a';
  const f = (v) => v.toFixed(2);
  return `${f(median(finite))} [${f(Math.min(...finite))}, ${f(Math.max(...finite))}]`;
}

module.exports = { cpuTicks, TICKS_PER_SECOND, measureWindow, pairRatios, summary, median };
