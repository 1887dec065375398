// Chooses one entry of Petalune's status-item menu the way a user does:
// System Events (the accessibility interface) clicks the status item in the
// menu bar, then the entry. Needs accessibility access for the calling
// process. Run by tests/macos/run-app.sh:
//
//   osascript -l JavaScript tests/macos/choose-in-menu.js magic|night
//
// The labels are the menu's own (menu_layout.hpp), written as escapes so
// that the file's encoding cannot matter.
const kLabels = {
  magic: 'Magic',
  night: '\u591c\u685c\u80cc\u666f\u3092\u8868\u793a',  // "show the night background"
};

function run(argv) {
  const label = kLabels[argv[0]];
  if (label === undefined) {
    throw new Error('unknown menu entry: ' + argv[0]);
  }
  const process = Application('System Events').processes.byName('Petalune');
  // An accessory application's status items sit in its last menu bar (the
  // menu-extras bar); one without a menu bar of its own has only that one.
  const bars = process.menuBars;
  const statusItem = bars[bars.length - 1].menuBarItems[0];
  try {
    statusItem.click();
  } catch (error) {
    // The click is answered only when the menu closes again; until then
    // System Events may report a time-out while the menu is open.
  }
  delay(1);
  statusItem.menus[0].menuItems.byName(label).click();
  delay(1);
}
