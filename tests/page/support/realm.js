// Loads the overlay script into a fresh node:vm realm with a fake window,
// document and canvas, a controllable clock and frame queue, and a
// replaceable Math.random, so the page's own top-level names can be reached.

'use strict';

const vm = require('node:vm');
const { FakeCanvas, FakePath2D } = require('./fake-canvas');
const { assemblePageScript } = require('../../../scripts/page-parts');

// The script as the program serves it: the page's parts, joined.
const script = new vm.Script(assemblePageScript(), { filename: 'aruvel.js' });

// Small, fast, seedable uniform source in [0, 1).
function mulberry32(seed) {
  let a = seed >>> 0;
  return function next() {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/**
 * Options: width, height, devicePixelRatio, seed, shell (the value of the
 * global petaluneShell; leave undefined for none).
 */
function loadPage(options = {}) {
  const listeners = new Map();
  const frames = new Map();
  let nextFrame = 1;
  const warnings = [];
  const canvas = new FakeCanvas('aruvel-canvas');
  const sprites = [];
  const clock = { now: 1000 };

  const window = {
    innerWidth: options.width ?? 1440,
    innerHeight: options.height ?? 900,
    devicePixelRatio: options.devicePixelRatio ?? 1,
    document: {
      getElementById: (id) => (id === 'aruvel-canvas' ? canvas : null),
      createElement: (tag) => {
        const element = new FakeCanvas();
        element.tag = tag;
        sprites.push(element);
        return element;
      },
    },
    addEventListener: (type, handler) => {
      if (!listeners.has(type)) listeners.set(type, []);
      listeners.get(type).push(handler);
    },
    requestAnimationFrame: (callback) => {
      const handle = nextFrame;
      nextFrame += 1;
      frames.set(handle, callback);
      return handle;
    },
    cancelAnimationFrame: (handle) => {
      frames.delete(handle);
    },
    performance: { now: () => clock.now },
    Path2D: FakePath2D,
    console: { warn: (...args) => warnings.push(args), log: () => {}, error: () => {} },
  };
  if (options.shell !== undefined) window.petaluneShell = options.shell;
  window.window = window;

  const context = vm.createContext(window);
  const random = mulberry32(options.seed ?? 1);
  const randomSource = { next: random };
  context.__nextRandom = () => randomSource.next();
  vm.runInContext('Math.random = () => __nextRandom();', context);
  script.runInContext(context);

  const page = {
    context,
    window,
    canvas,
    ctx: canvas.context,
    sprites,
    warnings,
    clock,
    frames,
    /** Evaluates an expression among the page's top-level names. */
    run: (code) => vm.runInContext(code, context),
    /** Like run, but copies the value into this realm for deep comparison. */
    get: (code) => structuredClone(vm.runInContext(code, context)),
    /** Replaces the random source, e.g. with a list of chosen values. */
    setRandom: (next) => {
      randomSource.next = next;
    },
    /** Runs the one pending frame callback with the given timestamp. */
    frame: (timestamp) => {
      if (frames.size !== 1) throw new Error(`expected one pending frame, found ${frames.size}`);
      const [[handle, callback]] = frames;
      frames.delete(handle);
      callback(timestamp);
    },
    dispatch: (type, event) => {
      for (const handler of listeners.get(type) ?? []) handler(event);
    },
    resizeTo: (width, height, devicePixelRatio = window.devicePixelRatio) => {
      window.innerWidth = width;
      window.innerHeight = height;
      window.devicePixelRatio = devicePixelRatio;
      page.dispatch('resize', {});
    },
  };
  return page;
}

/** A random source that hands out the given values in order, then fails. */
function sequence(values) {
  let index = 0;
  return () => {
    if (index >= values.length) throw new Error('random sequence exhausted');
    const value = values[index];
    index += 1;
    return value;
  };
}

/** A page-side shell whose listen records each subscription and its handler. */
function recordingShell({ failOn } = {}) {
  const handlers = new Map();
  const order = [];
  const shell = {
    event: {
      listen: (name, handler) => {
        order.push(name);
        if (name === failOn) return Promise.reject(new Error(`cannot listen to ${name}`));
        handlers.set(name, handler);
        return Promise.resolve();
      },
    },
  };
  return {
    shell,
    order,
    handlers,
    send: (name, payload) => handlers.get(name)({ event: name, payload }),
    sendRaw: (name, message) => handlers.get(name)(message),
  };
}

/** Lets pending promise callbacks (the subscription chain) run. */
async function settle() {
  for (let i = 0; i < 20; i += 1) await new Promise((resolve) => setImmediate(resolve));
}

module.exports = { loadPage, sequence, recordingShell, settle, mulberry32 };
