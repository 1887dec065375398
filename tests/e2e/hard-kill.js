// Crash helpers for the end-to-end tests: a stream of menu choices sent as
// fast as a panel can send them, and SIGKILL to every process of a run at
// the same instant (the whole process group of its D-Bus session, so that a
// supervising parent, if there is one, cannot restart the program).
'use strict';

const fs = require('node:fs');
const { waitFor, exited } = require('./processes');

// The choices that save: every mode and focus entry and the night entry.
const SAVING_LABELS = ['ARUVEL', 'Magic', 'Spark', 'Veridelle', '控えめ', '標準', '遊びすぎ'];
const NIGHT_LABELS = ['夜桜背景を表示', '夜桜背景を隠す'];

// Sends "clicked" events for random saving entries from a few callers at
// once until stop() is called. The ids are read once: labels change, ids
// do not. Calls that fail because the program is gone are expected.
async function floodSavingChoices(app, { callers = 3 } = {}) {
  const layout = await app.menuLayout();
  const ids = layout.filter((e) => SAVING_LABELS.includes(e.label) || NIGHT_LABELS.includes(e.label))
    .map((e) => e.id);
  if (ids.length !== SAVING_LABELS.length + 1) throw new Error(`saving entries not found in ${JSON.stringify(layout)}`);
  let running = true;
  let sent = 0;
  const caller = async () => {
    while (running) {
      const id = ids[Math.floor(Math.random() * ids.length)];
      const result = await app.gdbus(['--dest', app.busName, '--object-path', app.menuPath, '--method',
        'com.canonical.dbusmenu.Event', '--', String(id), 'clicked', '<int32 0>', '0'],
      { allowFailure: true, timeout: 5000 });
      if (result.ok) sent += 1;
    }
  };
  const callersDone = Promise.all(Array.from({ length: callers }, caller));
  return {
    sent: () => sent,
    stop: async () => {
      running = false;
      await callersDone;
    },
  };
}

// Processes whose process group is pgid and that have not yet ended (a
// zombie is dead already, only not yet collected by its parent).
function liveMembersOfGroup(pgid) {
  const members = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const [state, , group] = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (Number(group) === pgid && state !== 'Z') members.push(Number(entry));
    } catch {
      // ended while we looked
    }
  }
  return members;
}

// SIGKILL to the run's whole process group at once, then waits until none
// of its processes is left running.
async function killWholeRun(app) {
  const pgid = app.session.pid;
  process.kill(-pgid, 'SIGKILL');
  await exited(app.session);
  await waitFor(() => liveMembersOfGroup(pgid).length === 0,
    { timeout: 10000, interval: 50, what: `every process of group ${pgid} to end` });
}

module.exports = { floodSavingChoices, killWholeRun };
