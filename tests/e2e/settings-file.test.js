// settings.json against the real program: SIGKILL at random moments while
// choices are being saved never leaves it empty or partial, and a FIFO at its
// path neither stops the program from starting nor freezes the menu.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startDesktop } = require('./desktop');
const { startPetalune } = require('./petalune');
const { run, sleep, waitFor } = require('./processes');
const { floodSavingChoices, killWholeRun } = require('./hard-kill');
const { stopAfterEach } = require('./teardown');

// The only shape the program writes: five lines, accepted values.
const SAVED_FILE = /^\{\n {2}"night": (true|false),\n {2}"mode": "(aruvel|magic|spark|veridelle)",\n {2}"focus": "(quiet|normal|play)"\n\}$/;
const MODE_LABELS = { aruvel: 'ARUVEL', magic: 'Magic', spark: 'Spark', veridelle: 'Veridelle' };
const FOCUS_LABELS = { quiet: '控えめ', normal: '標準', play: '遊びすぎ' };
const KILLS = 40;
const KILL_BUDGET_MS = 4 * 60 * 1000;

let desktop;
let app;
let configHome;

test.beforeEach(async () => {
  desktop = await startDesktop();
  configHome = fs.mkdtempSync(path.join(os.tmpdir(), 'petalune-config-'));
});

stopAfterEach(() => [app, desktop]);
test.afterEach(async () => {
  fs.rmSync(configHome, { recursive: true, force: true });
});

function checkedMarks(layout) {
  return layout.filter((e) => e.checked).map((e) => e.label).sort();
}

test('SIGKILL during a stream of saving choices leaves the old file or the new one, whole', { timeout: 10 * 60 * 1000 }, async (t) => {
  const folder = path.join(configHome, 'com.petalune');
  const file = path.join(folder, 'settings.json');
  let everSaved = false;
  let killsWithATemporaryFile = 0;
  let choicesSent = 0;
  let kills = 0;
  const started = Date.now();

  while (kills < KILLS && Date.now() - started < KILL_BUDGET_MS) {
    app = await startPetalune(desktop, { configHome, pageHook: false });

    // The file the last kill left is one the program's own reader accepts:
    // it starts with exactly those choices marked.
    if (fs.existsSync(file)) {
      const [, night, mode, focus] = SAVED_FILE.exec(fs.readFileSync(file, 'utf8'));
      const layout = await app.menuLayout();
      assert.deepEqual(checkedMarks(layout), [MODE_LABELS[mode], FOCUS_LABELS[focus]].sort(),
        `run ${kills + 1} starts with the stored marks`);
      assert.ok(layout.some((e) => e.label === (night === 'true' ? '夜桜背景を隠す' : '夜桜背景を表示')));
    }

    const flood = await floodSavingChoices(app);
    await sleep(100 + Math.random() * 1400);
    await killWholeRun(app);
    await flood.stop();
    choicesSent += flood.sent();
    kills += 1;

    const names = fs.existsSync(folder) ? fs.readdirSync(folder) : [];
    const leftovers = names.filter((name) => name !== 'settings.json');
    assert.ok(leftovers.length <= 1, `at most one temporary file after kill ${kills}: ${leftovers}`);
    assert.ok(leftovers.every((name) => name.startsWith('.settings.json.tmp-')), `unexpected files: ${leftovers}`);
    if (leftovers.length) killsWithATemporaryFile += 1;

    if (names.includes('settings.json')) {
      const text = fs.readFileSync(file, 'utf8');
      assert.match(text, SAVED_FILE, `settings.json after kill ${kills}`);
      everSaved = true;
    } else {
      assert.ok(!everSaved, `settings.json vanished at kill ${kills}`);
    }
    await app.stop();
    app = undefined;
  }
  t.diagnostic(`${kills} kills, ${choicesSent} choices answered, ${killsWithATemporaryFile} kills mid-save (a temporary file left)`);
  assert.ok(everSaved, 'some save completed before a kill');
  assert.ok(kills >= KILLS / 4, `only ${kills} kills in the time budget`);
});

test('a FIFO at the settings path: the program starts at once with the defaults, and saves report it', async () => {
  const fifo = path.join(configHome, 'com.petalune', 'settings.json');
  fs.mkdirSync(path.dirname(fifo));
  await run('mkfifo', [fifo]);

  app = await startPetalune(desktop, { configHome });
  assert.deepEqual(checkedMarks(await app.menuLayout()), ['ARUVEL', '標準'].sort());

  // The choice still takes effect, in the menu and on the page; the failed
  // save is one line on standard error; the FIFO is left as it was.
  await app.click('Magic');
  await waitFor(async () => (await app.pageState()).mode === 'magic', { timeout: 10000, what: 'the page to show magic' });
  assert.equal((await app.menuEntry('Magic')).checked, true);
  await waitFor(() => app.output().includes(`petalune: cannot save settings to ${fifo}: not a regular file\n`),
    { timeout: 10000, what: 'the report of the failed save' });
  assert.ok(fs.lstatSync(fifo).isFIFO());
  assert.deepEqual(fs.readdirSync(path.dirname(fifo)), ['settings.json']);
});
