// The one-time set-up step that the shell runs on the main thread once the
// overlay window exists.
#pragma once

#include "core/launcher_actions.hpp"
#include "shell/shell.hpp"

namespace petalune {

// Makes the process an accessory, sets the overlay up (mouse passes through,
// no shadow, every workspace, covering its display, and again after every
// change of the displays), starts the cursor
// tracker and builds the status item, whose result it returns. A missing
// overlay window is fatal. The shell must live until the process ends.
// actions, when given, is handed to create_tray.
Status set_up(Shell& shell, const ActionSource& actions = {});

}  // namespace petalune
