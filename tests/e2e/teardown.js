// The end of every test of a file: what it started is stopped, the program
// before its desktop, whether the test passed or not.

'use strict';

const test = require('node:test');

/**
 * After each test of the calling file, stops the things `running()` gives
 * (as the file's variables hold them then), in that order; empty places are
 * skipped. Their stop() must be safe to call again: a test may have stopped
 * one itself, or a later test may not have started its own.
 */
function stopAfterEach(running) {
  test.afterEach(async () => {
    for (const thing of running()) await thing?.stop();
  });
}

module.exports = { stopAfterEach };
