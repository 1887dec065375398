// What of the hosted-Mac job can be checked without a Mac: its workflow
// parses and every shell step (and every script it runs) is valid bash, and
// the filter for standard error drops exactly the listed system lines.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const REPO = path.resolve(__dirname, '../..');
const WORKFLOW = path.join(REPO, '.github/workflows/macos.yml');
const FILTER = path.join(__dirname, 'filter-stderr.sh');

// Debian's python3 with python3-yaml (scripts/setup.sh) reads the YAML.
function readWorkflow() {
  const json = execFileSync('/usr/bin/python3', ['-c',
    'import json, sys, yaml; print(json.dumps(yaml.safe_load(open(sys.argv[1]))))', WORKFLOW],
  { encoding: 'utf8' });
  return JSON.parse(json);
}

function bashSyntaxError(script) {
  const result = spawnSync('bash', ['-n'], { input: script, encoding: 'utf8' });
  return result.status === 0 ? null : result.stderr;
}

test('the workflow names a hosted Mac and every step can run', () => {
  const workflow = readWorkflow();
  const job = workflow.jobs.build;
  assert.match(job['runs-on'], /^macos-\d+$/);
  assert.ok(job.steps.length > 0);
  for (const step of job.steps) {
    const name = step.name ?? step.uses;
    assert.ok((step.run === undefined) !== (step.uses === undefined), `${name}: either run or uses`);
    if (step.uses !== undefined) {
      assert.match(step.uses, /^[\w.-]+\/[\w.-]+@v\d+$/, `${name}: an action at a major version`);
      continue;
    }
    assert.equal(bashSyntaxError(step.run), null, `${name}: ${step.run}`);
    // The scripts a step runs are there and are valid bash too.
    for (const [, script] of step.run.matchAll(/\bbash (tests\/\S+\.sh)\b/g)) {
      const file = path.join(REPO, script);
      assert.ok(fs.existsSync(file), `${name}: ${script} is missing`);
      assert.equal(bashSyntaxError(fs.readFileSync(file, 'utf8')), null, script);
    }
  }
});

function filter(lines) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'petalune-filter-'));
  try {
    const input = path.join(folder, 'stderr.log');
    const rest = path.join(folder, 'rest.log');
    fs.writeFileSync(input, lines.join('\n') + (lines.length ? '\n' : ''));
    const printed = execFileSync('bash', [FILTER, input, rest], { encoding: 'utf8' });
    return { printed, rest: fs.readFileSync(rest, 'utf8') };
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

const NSLOG = '2024-12-01 16:46:52.952 Petalune[13464:3388a6] ';

test('standard error loses only the listed system lines, and says which', () => {
  const known = [
    `${NSLOG}+[IMKClient subclass]: chose IMKClient_Modern`,
    `${NSLOG}+[IMKInputSession subclass]: chose IMKInputSession_Legacy`,
  ];
  const ours = [
    'Petalune: launcher actions cannot reach this copy: cannot bind',
    // The same words from another program, without NSLog's prefix, or
    // with more after them, are not the known lines.
    '2024-12-01 16:46:52.952 Other[1:2] +[IMKClient subclass]: chose IMKClient_Modern',
    '+[IMKClient subclass]: chose IMKClient_Modern',
    `${NSLOG}+[IMKClient subclass]: chose IMKClient_Modern, and something else`,
    `${NSLOG}Petalune's own NSLog line`,
    '',
  ];
  const { printed, rest } = filter([known[0], ...ours.slice(0, 3), known[1], ...ours.slice(3)]);
  assert.deepEqual(rest.split('\n').slice(0, -1), ours);
  assert.deepEqual(printed.trim().split('\n'),
    known.map((line) => `filtered a known system line from standard error: ${line}`));

  assert.equal(filter(known).rest, '');
  assert.deepEqual(filter([]), { printed: '', rest: '' });
});
