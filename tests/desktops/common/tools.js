// The small C programs the desktop tests run in a session (pointer tools, a
// screenshot taker, a window that logs its clicks, a StatusNotifierWatcher),
// compiled on first use into a folder the desktop's user can run them from.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const { run } = require('../../e2e/processes');
const { desktopFolder, giveToDesktopUser } = require('./desktop-user');

const pkgFlags = async (packages) => (packages.length === 0 ? []
  : (await run('pkg-config', ['--cflags', '--libs', ...packages])).stdout.trim().split(/\s+/));

// Builds one program. sources: C files; packages: pkg-config names;
// protocols: Wayland protocol XML files whose client header and glue code
// are generated beside the program. into: the folder to build in, which
// becomes the desktop user's (a fresh one, removed at exit, when not given).
async function buildTool(name, { sources, packages = [], protocols = [], into } = {}) {
  const out = into ?? desktopFolder(`petalune-tool-${name}-`, 0o755);
  const all = [...sources];
  for (const xml of protocols) {
    const base = path.basename(xml, '.xml');
    await run('wayland-scanner', ['client-header', xml, path.join(out, `${base}-client-protocol.h`)]);
    const glue = path.join(out, `${base}-protocol.c`);
    await run('wayland-scanner', ['private-code', xml, glue]);
    all.push(glue);
  }
  const includes = [...new Set(sources.map((file) => path.dirname(file)))].flatMap((dir) => ['-I', dir]);
  const tool = path.join(out, name);
  await run('cc', ['-O2', '-Wall', '-Wextra', '-Werror', '-I', out, ...includes, '-o', tool, ...all,
    ...(await pkgFlags(packages))], { timeout: 120000 });
  giveToDesktopUser(out, tool);
  if (!into) process.on('exit', () => fs.rmSync(out, { recursive: true, force: true }));
  return tool;
}

// The shared pointer tool core every Wayland pointer tool is built with.
const POINTER_TOOL = path.join(__dirname, 'pointer_tool.c');

module.exports = { buildTool, POINTER_TOOL };
