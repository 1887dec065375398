// A bus of a test's own standing in for the system bus, and stand-ins for
// the system services the program listens to there (support/*.py, each run
// by Debian's python, which has the GObject bindings). A program started
// with DBUS_SYSTEM_BUS_ADDRESS set to the bus's address finds them there.
'use strict';

const { spawn } = require('node:child_process');
const path = require('node:path');
const readline = require('node:readline');
const { waitFor, stopProcess } = require('./processes');

async function startPrivateSystemBus(t) {
  const bus = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], { stdio: ['ignore', 'pipe', 'ignore'] });
  t.after(() => stopProcess(bus));
  return (await new Promise((resolve) => readline.createInterface({ input: bus.stdout }).once('line', resolve))).trim();
}

// Starts support/<script> on the bus at address and waits for its "ready".
// tell(line) writes a command and waits for the stand-in's answer.
async function startStandIn(t, address, script, args = []) {
  const child = spawn('/usr/bin/python3', [path.join(__dirname, 'support', script), ...args],
    { env: { ...process.env, DBUS_SYSTEM_BUS_ADDRESS: address }, stdio: ['pipe', 'pipe', 'inherit'] });
  t.after(() => stopProcess(child));
  const said = [];
  readline.createInterface({ input: child.stdout }).on('line', (line) => said.push(line));
  await waitFor(() => said.includes('ready'), { what: `the stand-in ${script}` });
  const tell = async (line) => {
    const count = said.length;
    child.stdin.write(`${line}\n`);
    await waitFor(() => said.length > count, { what: `the stand-in ${script} to answer "${line}"` });
    return said[count];
  };
  return { tell, stop: () => stopProcess(child) };
}

module.exports = { startPrivateSystemBus, startStandIn };
