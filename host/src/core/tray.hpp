// The status item: its menu built from the stored settings, its icon and
// tooltip, and the handler that runs the menu's commands.
#pragma once

#include "core/launcher_actions.hpp"
#include "shell/shell.hpp"

namespace petalune {

// Builds the menu and the status item, sends the loaded settings to the page
// 180 ms later (when the overlay exists), and installs the menu handler with
// a fresh, unpaused TrayState. The shell must live until the process ends.
// Any error of the menu, the icon or the status item is returned and leaves
// no status item and no handler behind. actions, when given, is handed the
// way to run menu commands from outside the menu, after the start-up send
// (at once when there is no overlay).
Status create_tray(Shell& shell, const ActionSource& actions = {});

}  // namespace petalune
