// Both forms of the GNOME Shell extension parse as what their shells load:
// GNOME 43 and 44 evaluate extension.js as a script, where one import or
// export in a shared part is a syntax error; 45 and later import it as a
// module. (What each form does is proven in the GNOME sessions.)
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { run } = require('../../e2e/processes');
const { FORM_DIRS } = require('./extension-files');

// The file name tells node which of the two to parse it as.
const FORMS = [
  { form: 'legacy', as: 'script.cjs' },
  { form: 'module', as: 'module.mjs' },
];

test('each form of the GNOME Shell extension parses as its shells load it', async () => {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'petalune-extension-forms-'));
  try {
    for (const { form, as } of FORMS) {
      const file = path.join(scratch, as);
      fs.copyFileSync(path.join(FORM_DIRS[form], 'extension.js'), file);
      const checked = await run(process.execPath, ['--check', file], { allowFailure: true });
      assert.ok(checked.ok, `the ${form} form does not parse as its shells load it:\n${checked.stderr}`);
    }
  } finally {
    fs.rmSync(scratch, { recursive: true, force: true });
  }
});
