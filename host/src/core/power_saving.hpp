// Half the drawing on battery: while the machine runs on battery, or the
// user's power profile asks to save power, the page draws every other
// display frame (and moves its scene on every one, so nothing slows down).
// The page learns it from the event "aruvel-power-saving-changed".
#pragma once

#include <memory>

#include "shell/shell.hpp"

namespace petalune {

bool saves_power(PowerState power);

// Main thread, once. Tells the page whenever saving power starts or ends,
// from the shell's power reports. The page starts drawing every frame, so
// nothing is sent while that stays right.
void follow_power_state(Shell& shell, std::shared_ptr<Window> window);

}  // namespace petalune
