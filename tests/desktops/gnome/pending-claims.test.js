// The extension's book of claims not yet matched with a window, on its own:
// any client of the session bus may call Claim, as often as it likes, and
// may leave the bus at any time; the shell must keep only a handful.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const SOURCE = path.resolve(__dirname, '../../../host/src/platform/gtk/gnome-extension/claims.js');

function load() {
  const context = vm.createContext({});
  vm.runInContext(`${fs.readFileSync(SOURCE, 'utf8')}\nthis.PendingClaims = PendingClaims;`, context);
  return context.PendingClaims;
}

// A bus whose callers can be made to leave; it counts the watches running.
function fakeBus() {
  const watches = new Map();
  return {
    watch(sender, gone) {
      const watch = { sender, gone };
      watches.set(watch, true);
      return () => watches.delete(watch);
    },
    leave(sender) {
      for (const watch of [...watches.keys()]) if (watch.sender === sender) watch.gone();
    },
    running: () => watches.size,
  };
}

test('a caller has one claim at a time, and only a window of its own process takes it', () => {
  const PendingClaims = load();
  const bus = fakeBus();
  const claims = new PendingClaims(bus.watch);
  claims.add(':1.7', 0x1, 100);
  claims.add(':1.7', 0x2a00004, 100);
  assert.equal(claims.size, 1, 'the later claim replaced the first');
  assert.equal(bus.running(), 1);
  assert.equal(claims.matches(0x1, 100), false);
  // Another process's window of that id is not the caller's.
  assert.equal(claims.take(0x2a00004, 999), null);
  assert.equal(claims.take(0x2a00004, 100), ':1.7');
  assert.equal(claims.size, 0, 'a taken claim is no longer pending');
  assert.equal(bus.running(), 0, 'nor is its caller watched');
});

test('a flood of claims from many callers keeps a few, the latest', () => {
  const PendingClaims = load();
  const bus = fakeBus();
  const claims = new PendingClaims(bus.watch, 8);
  for (let caller = 0; caller < 10000; caller += 1) claims.add(`:1.${caller}`, caller, caller);
  assert.equal(claims.size, 8);
  assert.equal(bus.running(), 8, 'no watch outlives its claim');
  assert.equal(claims.has(':1.9999'), true);
  assert.equal(claims.has(':1.9991'), false);
  assert.equal(claims.take(9992, 9992), ':1.9992');
});

test('a caller that leaves the bus is forgotten', () => {
  const PendingClaims = load();
  const bus = fakeBus();
  const claims = new PendingClaims(bus.watch);
  claims.add(':1.7', 0x2a00004, 100);
  claims.add(':1.8', 0x2c00004, 200);
  bus.leave(':1.7');
  assert.equal(claims.has(':1.7'), false);
  assert.equal(claims.matches(0x2a00004, 100), false);
  assert.equal(claims.has(':1.8'), true);
  claims.clear();
  assert.equal(claims.size, 0);
  assert.equal(bus.running(), 0);
});
