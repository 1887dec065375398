// Small helpers for child processes in the end-to-end tests: run a command
// from an argument vector, wait for a condition, stop a process by its id.
'use strict';

const { execFile } = require('node:child_process');
const fs = require('node:fs');

function run(command, args, { env, allowFailure = false, encoding = 'utf8', timeout = 20000 } = {}) {
  return new Promise((resolve, reject) => {
    execFile(command, args, { env, encoding, timeout, maxBuffer: 64 * 1024 * 1024 }, (error, stdout, stderr) => {
      const result = { ok: !error, stdout, stderr, code: error ? error.code : 0 };
      if (error && !allowFailure) {
        reject(new Error(`${command} ${args.join(' ')} failed: ${error.message}\n${stderr}`));
      } else {
        resolve(result);
      }
    });
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls check until it gives a truthy value, which it then returns.
async function waitFor(check, { timeout = 30000, interval = 200, what = 'a condition' } = {}) {
  const deadline = Date.now() + timeout;
  let lastError;
  for (;;) {
    try {
      const value = await check();
      if (value) return value;
    } catch (error) {
      lastError = error;
    }
    if (Date.now() > deadline) {
      throw new Error(`timed out waiting for ${what}${lastError ? `: ${lastError.message}` : ''}`);
    }
    await sleep(interval);
  }
}

function exited(child) {
  if (child.exitCode !== null || child.signalCode !== null) {
    return Promise.resolve({ code: child.exitCode, signal: child.signalCode });
  }
  return new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
}

async function stopProcess(child, grace = 3000) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const done = exited(child);
  child.kill('SIGTERM');
  const timer = setTimeout(() => child.kill('SIGKILL'), grace);
  await done;
  clearTimeout(timer);
}

// The ids of the processes whose parent is pid, read from /proc.
function childrenOf(pid) {
  const children = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      // The command name is in parentheses and may hold spaces; the parent
      // id is the second field after it.
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (Number(fields[1]) === pid) children.push(Number(entry));
    } catch {
      // the process ended while we looked
    }
  }
  return children;
}

function commandOf(pid) {
  try {
    return fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0')[0];
  } catch {
    return '';
  }
}

module.exports = { run, sleep, waitFor, exited, stopProcess, childrenOf, commandOf };
