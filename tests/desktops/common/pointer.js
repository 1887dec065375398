// A pointer tool of the tests (one per compositor) driven over its standard
// input: "move X Y" and "click", each answered "ok" once the compositor has
// seen it. move(x, y) and click() resolve then.
'use strict';

const { spawn } = require('node:child_process');
const { stopProcess } = require('../../e2e/processes');

async function drivePointer(command, args, env) {
  const child = spawn(command, args, { env, stdio: ['pipe', 'pipe', 'pipe'] });
  let errors = '';
  child.stderr.on('data', (chunk) => { errors += chunk; });
  let answers = '';
  let waiting = [];
  child.stdout.on('data', (chunk) => {
    answers += chunk;
    const lines = answers.split('\n');
    answers = lines.pop();
    for (const line of lines) waiting.shift()?.(line);
  });
  child.on('exit', () => { for (const resolve of waiting) resolve(`exited: ${errors.trim()}`); waiting = []; });
  const next = () => new Promise((resolve) => waiting.push(resolve));
  const ready = await next();
  if (ready !== 'ready') throw new Error(`the pointer tool did not start: ${ready}`);
  const send = async (command) => {
    const answer = next();
    child.stdin.write(`${command}\n`);
    if ((await answer) !== 'ok') throw new Error(`the pointer tool refused ${command}`);
  };
  return {
    move: (x, y) => send(`move ${x} ${y}`),
    click: () => send('click'),
    stop: () => { child.stdin.end(); waiting = []; return stopProcess(child); },
  };
}

module.exports = { drivePointer };
