// One browser, and a server of the page, for all the tests of a file: started
// before its first test and closed after its last, however they end.

'use strict';

const test = require('node:test');
const { launchBrowser, startServer } = require('./browser');

/**
 * Gives { browser, server }, both set once the file's tests start; no server
 * with `serve: false`.
 */
function sharedBrowser({ serve = true } = {}) {
  const shared = { browser: undefined, server: undefined };
  test.before(async () => {
    if (serve) shared.server = await startServer();
    shared.browser = await launchBrowser();
  });
  test.after(async () => {
    await shared.browser?.close();
    await shared.server?.close();
  });
  return shared;
}

module.exports = { sharedBrowser };
