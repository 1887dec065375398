// Headless Debian Chromium driven by playwright-core (never a downloaded
// browser), a tiny static server for the page, and helpers that read the
// page's canvas.

'use strict';

const fs = require('node:fs');
const fsp = require('node:fs/promises');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');
const { assemblePageScript } = require('../../../scripts/page-parts');

const ROOT = path.join(__dirname, '..', '..', '..');
const PAGE_DIR = path.join(ROOT, 'src');
const PAGE_FILE_URL = `file://${path.join(PAGE_DIR, 'index.html')}`;

const CHROMIUM_ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
};

/**
 * Serves the page's files at "/" like the host does, plus any extra routes
 * (path -> { type, body }). Resolves to { url, close }.
 */
function startServer(extraRoutes = {}) {
  const server = http.createServer((request, response) => {
    const urlPath = new URL(request.url, 'http://localhost').pathname;
    const extra = extraRoutes[urlPath];
    if (extra) {
      response.writeHead(200, { 'content-type': extra.type });
      response.end(extra.body);
      return;
    }
    if (urlPath === '/favicon.ico') {
      // The browser asks for one on its own; the page has none.
      response.writeHead(204);
      response.end();
      return;
    }
    // The host serves these two files and nothing else; aruvel.js is the
    // page's parts joined, read afresh for every request.
    const name = urlPath === '/' ? 'index.html' : urlPath.slice(1);
    if (name !== 'index.html' && name !== 'aruvel.js') {
      response.writeHead(404, { 'content-type': 'text/plain' });
      response.end('not found');
      return;
    }
    const body = name === 'aruvel.js' ? assemblePageScript() : fs.readFileSync(path.join(PAGE_DIR, name));
    response.writeHead(200, { 'content-type': CONTENT_TYPES[path.extname(name)] });
    response.end(body);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      resolve({
        url: `http://127.0.0.1:${port}`,
        // The browser keeps its connections alive; end them so close() returns.
        close: () =>
          new Promise((done) => {
            server.close(done);
            server.closeAllConnections();
          }),
      });
    });
  });
}

/** Launches Chromium with a fresh profile; close() also removes the profile. */
async function launchBrowser() {
  const userDataDir = await fsp.mkdtemp(path.join(os.tmpdir(), 'petalune-chromium-'));
  const context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: CHROMIUM_ARGS,
    viewport: { width: 960, height: 540 },
    deviceScaleFactor: 1,
  });
  return {
    context,
    close: async () => {
      await context.close();
      await fsp.rm(userDataDir, { recursive: true, force: true });
    },
  };
}

// Chromium's advice about repeated getImageData comes from the tests' own
// canvas reads, not from the page.
const READBACK_ADVICE = /^Canvas2D: Multiple readback operations/;

/** Records console messages and uncaught errors of a page. */
function watchConsole(page) {
  const log = { errors: [], warnings: [] };
  page.on('console', (message) => {
    if (message.type() === 'error') log.errors.push(message.text());
    if (message.type() === 'warning' && !READBACK_ADVICE.test(message.text())) log.warnings.push(message.text());
  });
  page.on('pageerror', (error) => log.errors.push(String(error)));
  return log;
}

// A page-side shell like the host's: listen() records the handler and
// settles once "subscribed"; window.__send delivers an event to it.
const FAKE_SHELL_SCRIPT = `
  window.__hostHandlers = {};
  window.__subscribed = [];
  window.petaluneShell = {
    event: {
      listen(name, handler) {
        window.__hostHandlers[name] = handler;
        window.__subscribed.push(name);
        return Promise.resolve();
      },
    },
  };
  window.__send = (name, payload) => window.__hostHandlers[name]({ event: name, payload });
`;

// Seeds the page's random source, so screenshots come out the same each run.
function seededRandomScript(seed) {
  return `
  (() => {
    let a = ${seed >>> 0};
    Math.random = () => {
      a = (a + 0x6d2b79f5) >>> 0;
      let t = a;
      t = Math.imul(t ^ (t >>> 15), t | 1);
      t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
      return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
  })();
`;
}
const SEEDED_RANDOM_SCRIPT = seededRandomScript(20260401);

// Takes the display's frame callbacks away from the page, so a test or a
// benchmark can drive animate(timestamp) itself with a manual clock.
const MANUAL_FRAMES_SCRIPT = `
  (() => {
    let handle = 0;
    window.requestAnimationFrame = () => (handle += 1);
    window.cancelAnimationFrame = () => {};
  })();
`;

// Waits until `predicate` holds in the page. Playwright looks again on every
// animation frame by default, through the page's own requestAnimationFrame,
// which MANUAL_FRAMES_SCRIPT takes away: a condition false at the first look
// would never be looked at again. A timer keeps looking on any page.
function waitInPage(page, predicate) {
  return page.waitForFunction(predicate, null, { polling: 25 });
}

/** Waits for the given number of displayed frames. */
function waitFrames(page, count = 2) {
  return page.evaluate(
    (n) =>
      new Promise((resolve) => {
        let left = n;
        const step = () => {
          left -= 1;
          if (left <= 0) resolve();
          else requestAnimationFrame(step);
        };
        requestAnimationFrame(step);
      }),
    count,
  );
}

/** Counts the canvas's non-transparent pixels and fingerprints its content. */
function readCanvas(page) {
  return page.evaluate(() => {
    const element = document.getElementById('aruvel-canvas');
    const { data } = element.getContext('2d').getImageData(0, 0, element.width, element.height);
    let visible = 0;
    let hash = 2166136261;
    for (let i = 0; i < data.length; i += 4) {
      if (data[i + 3] !== 0) {
        visible += 1;
        hash = Math.imul(hash ^ (data[i] + data[i + 1] * 3 + data[i + 2] * 7 + data[i + 3] * 11 + i), 16777619);
      }
    }
    return { visible, hash: hash >>> 0, width: element.width, height: element.height };
  });
}

/** Where screenshots go: PETALUNE_SCREENSHOT_DIR, else test-results/screenshots. */
function screenshotDir() {
  const dir = process.env.PETALUNE_SCREENSHOT_DIR
    ? path.resolve(ROOT, process.env.PETALUNE_SCREENSHOT_DIR)
    : path.join(ROOT, 'test-results', 'screenshots');
  fs.mkdirSync(dir, { recursive: true });
  return dir;
}

/**
 * Saves the overlay as it would look over a plain dark desktop. The backdrop
 * goes behind the page only for the picture and is taken away afterwards.
 */
async function saveScreenshot(page, name) {
  await page.evaluate(() => {
    document.documentElement.style.background = 'linear-gradient(135deg, #2b3850 0%, #45597a 55%, #6b7f9e 100%)';
  });
  await page.screenshot({ path: path.join(screenshotDir(), `${name}.png`) });
  await page.evaluate(() => {
    document.documentElement.style.background = '';
  });
}

module.exports = {
  CHROMIUM_ARGS,
  PAGE_FILE_URL,
  FAKE_SHELL_SCRIPT,
  MANUAL_FRAMES_SCRIPT,
  waitInPage,
  SEEDED_RANDOM_SCRIPT,
  seededRandomScript,
  launchBrowser,
  readCanvas,
  saveScreenshot,
  startServer,
  waitFrames,
  watchConsole,
};
