#!/usr/bin/env node
// A/B frame cost of the overlay page in headless Chromium (software raster).
//
//   A = the page committed at a git revision (default 73825fe),
//   B = the page in the working tree.
//
// Both load with the same seeded Math.random and with the display's frame
// callbacks switched off; the benchmark drives animate(t) itself with the same
// timestamps, so A and B draw the same frames. Every frame ends with a 1 x 1
// getImageData, so the canvas work is rasterised, not just recorded.
//
// For each dpr x mode x night x focus it first runs a warm-up block on both
// and compares their whole canvases (hash of the read-back; on a mismatch the
// largest difference per channel). Then it runs rounds of blocks in the order
// A, B, B, A: each round gives one ratio B/A, and the table shows the median of
// those ratios with the 25th-75th percentile spread. CPU is counted two ways:
// the renderer's main thread (DevTools Performance.getMetrics ThreadTime) and
// the renderer processes (the sum of their threads' /proc schedstat).
// The machine is shared and noisy: trust ratios, not absolute milliseconds.
//
//   node bench/page/ab.js [--rev REV] [--frames N] [--rounds N]
//                         [--dpr 1,2] [--modes aruvel,magic,spark,veridelle]
//                         [--night false,true] [--focus quiet,normal,play]

'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { parseArgs } = require('node:util');
const { chromium } = require('playwright-core');
const { assemblePageScript } = require('../../scripts/page-parts');
const { CHROMIUM_ARGS, FAKE_SHELL_SCRIPT, MANUAL_FRAMES_SCRIPT, seededRandomScript } = require('../../tests/browser/support/browser');

const ROOT = path.join(__dirname, '..', '..');
const SEED = 20261214;
const FRAME_MS = 16.7;

const { values } = parseArgs({
  options: {
    rev: { type: 'string', default: '73825fe' },
    frames: { type: 'string', default: '12' },
    rounds: { type: 'string', default: '5' },
    dpr: { type: 'string', default: '1,2' },
    modes: { type: 'string', default: 'aruvel,magic,spark,veridelle' },
    night: { type: 'string', default: 'false,true' },
    focus: { type: 'string', default: 'normal,quiet,play' },
    width: { type: 'string', default: '1920' },
    height: { type: 'string', default: '1080' },
  },
});
const list = (text) => text.split(',').map((s) => s.trim()).filter(Boolean);
const FRAMES = Number(values.frames);
const ROUNDS = Number(values.rounds);
const VIEWPORT = { width: Number(values.width), height: Number(values.height) };

// Each side as the program would serve it: a revision whose page is in parts
// has them joined, one whose page is a single script has that script.
function pageFiles(rev) {
  const show = (file) => execFileSync('git', ['show', `${rev}:src/${file}`], { cwd: ROOT, maxBuffer: 1 << 24 });
  return {
    A: { 'index.html': show('index.html'), 'aruvel.js': assemblePageScript(show) },
    B: {
      'index.html': fs.readFileSync(path.join(ROOT, 'src', 'index.html')),
      'aruvel.js': assemblePageScript(),
    },
  };
}

function serve(files) {
  const server = http.createServer((request, response) => {
    const [, variant, name] = new URL(request.url, 'http://x').pathname.split('/');
    const body = files[variant]?.[name];
    if (!body) {
      response.writeHead(404);
      response.end();
      return;
    }
    const type = name.endsWith('.html') ? 'text/html; charset=utf-8' : 'text/javascript; charset=utf-8';
    response.writeHead(200, { 'content-type': type });
    response.end(body);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// CPU time in ns of every thread of the given processes, from /proc. Only
// one page draws at a time, so the idle renderers add little.
function processCpuNs(pids) {
  let total = 0;
  for (const pid of pids) {
    let tids = [];
    try {
      tids = fs.readdirSync(`/proc/${pid}/task`);
    } catch {
      continue; // the process is gone
    }
    for (const tid of tids) {
      try {
        total += Number(fs.readFileSync(`/proc/${pid}/task/${tid}/schedstat`, 'utf8').split(' ')[0]);
      } catch {
        // the thread ended between the listing and the read
      }
    }
  }
  return total;
}

async function rendererPids(browserSession) {
  const { processInfo } = await browserSession.send('SystemInfo.getProcessInfo');
  return new Set(processInfo.filter((p) => p.type === 'renderer').map((p) => p.id));
}

async function openVariant(browser, browserSession, baseUrl, variant, dpr) {
  const context = await browser.newContext({ viewport: VIEWPORT, deviceScaleFactor: dpr });
  await context.addInitScript(seededRandomScript(SEED));
  await context.addInitScript(MANUAL_FRAMES_SCRIPT);
  await context.addInitScript(FAKE_SHELL_SCRIPT);
  const page = await context.newPage();
  await page.goto(`${baseUrl}/${variant}/index.html`);
  await page.waitForFunction(() => typeof animate === 'function');
  const session = await context.newCDPSession(page);
  await session.send('Performance.enable', { timeDomain: 'threadTicks' });
  // Push the blossoms near the middle: the pointer path is part of the work.
  await page.evaluate(() => {
    updatePointer(940, 520);
    updatePointer(960, 540);
  });
  return { variant, context, page, session, renderers: () => rendererPids(browserSession), frame: 0 };
}

async function threadTime(session) {
  const { metrics } = await session.send('Performance.getMetrics');
  return metrics.find((m) => m.name === 'ThreadTime').value * 1000;
}

// Draws `count` frames of one scene; returns ms per frame (thread, process).
async function runBlock(side, scene, count) {
  const pids = await side.renderers();
  const cpu0 = processCpuNs(pids);
  const thread0 = await threadTime(side.session);
  await side.page.evaluate(
    ({ mode, night, focus, from, count: n, step }) => {
      state.mode = mode;
      state.showNight = night;
      state.focus = focus;
      for (let i = 0; i < n; i += 1) {
        animate(from + i * step);
        ctx.getImageData(0, 0, 1, 1);
      }
    },
    { ...scene, from: 1000 + side.frame * FRAME_MS, count, step: FRAME_MS },
  );
  const thread1 = await threadTime(side.session);
  const cpu1 = processCpuNs(pids);
  side.frame += count;
  return {
    thread: (thread1 - thread0) / count,
    process: (cpu1 - cpu0) / 1e6 / count,
  };
}

// Two hashes of the whole unpremultiplied read-back.
function canvasHash(page) {
  return page.evaluate(() => {
    const { data } = ctx.getImageData(0, 0, canvas.width, canvas.height);
    const words = new Uint32Array(data.buffer);
    let h1 = 2166136261;
    let h2 = 0x9747b28c;
    for (let i = 0; i < words.length; i += 1) {
      h1 = Math.imul(h1 ^ words[i], 16777619);
      h2 = Math.imul(h2 ^ (words[i] + i), 0x5bd1e995);
      h2 ^= h2 >>> 13;
    }
    return `${canvas.width}x${canvas.height}:${(h1 >>> 0).toString(16)}${(h2 >>> 0).toString(16)}`;
  });
}

async function canvasBytes(page) {
  const base64 = await page.evaluate(() => {
    const { data } = ctx.getImageData(0, 0, canvas.width, canvas.height);
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return btoa(text);
  });
  return Buffer.from(base64, 'base64');
}

// Largest difference per channel (r, g, b, a) and how many pixels differ.
async function compareCanvases(a, b) {
  const [ha, hb] = [await canvasHash(a.page), await canvasHash(b.page)];
  if (ha === hb) return { max: [0, 0, 0, 0], pixels: 0 };
  const [da, db] = [await canvasBytes(a.page), await canvasBytes(b.page)];
  if (da.length !== db.length) return { max: [255, 255, 255, 255], pixels: Infinity };
  const max = [0, 0, 0, 0];
  let pixels = 0;
  for (let i = 0; i < da.length; i += 4) {
    let differs = false;
    for (let c = 0; c < 4; c += 1) {
      const d = Math.abs(da[i + c] - db[i + c]);
      if (d > max[c]) max[c] = d;
      if (d) differs = true;
    }
    if (differs) pixels += 1;
  }
  return { max, pixels };
}

function quantile(sorted, q) {
  const at = (sorted.length - 1) * q;
  const lo = Math.floor(at);
  const hi = Math.ceil(at);
  return sorted[lo] + (sorted[hi] - sorted[lo]) * (at - lo);
}

function summary(ratios) {
  const sorted = ratios.filter(Number.isFinite).sort((x, y) => x - y);
  if (sorted.length === 0) return { median: NaN, low: NaN, high: NaN };
  return { median: quantile(sorted, 0.5), low: quantile(sorted, 0.25), high: quantile(sorted, 0.75) };
}

const fmt = (s) => `${s.median.toFixed(3)} [${s.low.toFixed(3)}-${s.high.toFixed(3)}]`;

async function main() {
  const files = pageFiles(values.rev);
  const server = await serve(files);
  const baseUrl = `http://127.0.0.1:${server.address().port}`;
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: CHROMIUM_ARGS });
  const browserSession = await browser.newBrowserCDPSession();
  const results = [];
  try {
    console.log(`A = ${values.rev}, B = working tree; ${VIEWPORT.width} x ${VIEWPORT.height}, ` +
      `${FRAMES} frames a block, ${ROUNDS} rounds of A B B A`);
    console.log('ratio B/A: median [25th-75th percentile] of per-round ratios; A ms = median main-thread ms/frame of A');
    console.log('dpr mode      night focus   A ms   thread B/A            process B/A           max diff r,g,b,a');
    for (const dpr of list(values.dpr).map(Number)) {
      const A = await openVariant(browser, browserSession, baseUrl, 'A', dpr);
      const B = await openVariant(browser, browserSession, baseUrl, 'B', dpr);
      for (const mode of list(values.modes)) {
        for (const night of list(values.night).map((v) => v === 'true')) {
          for (const focus of list(values.focus)) {
            const scene = { mode, night, focus };
            await runBlock(A, scene, FRAMES);
            await runBlock(B, scene, FRAMES);
            const diff = await compareCanvases(A, B);
            const threadRatios = [];
            const processRatios = [];
            const aThread = [];
            for (let round = 0; round < ROUNDS; round += 1) {
              const a1 = await runBlock(A, scene, FRAMES);
              const b1 = await runBlock(B, scene, FRAMES);
              const b2 = await runBlock(B, scene, FRAMES);
              const a2 = await runBlock(A, scene, FRAMES);
              threadRatios.push((b1.thread + b2.thread) / (a1.thread + a2.thread));
              processRatios.push((b1.process + b2.process) / (a1.process + a2.process));
              aThread.push(a1.thread, a2.thread);
            }
            const row = {
              dpr,
              ...scene,
              aMs: summary(aThread).median,
              thread: summary(threadRatios),
              process: summary(processRatios),
              diff,
            };
            results.push(row);
            console.log(
              `${String(dpr).padEnd(3)} ${mode.padEnd(9)} ${String(night).padEnd(5)} ${focus.padEnd(6)} ` +
                `${row.aMs.toFixed(2).padStart(6)}  ${fmt(row.thread).padEnd(21)} ${fmt(row.process).padEnd(21)} ` +
                `${diff.max.join(',')}${diff.pixels ? ` (${diff.pixels} px)` : ''}`,
            );
          }
        }
      }
      await A.context.close();
      await B.context.close();
    }
    const worst = results.reduce((m, r) => Math.max(m, ...r.diff.max), 0);
    console.log(`largest pixel difference over every compared frame: ${worst}/255`);
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
