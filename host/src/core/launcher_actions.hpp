// The menu commands that a launch of the program can hand to the copy that
// is already running (`petalune --action=pause`): the desktop entry offers
// them on the launcher's menu, for desktops where no panel shows the status
// item. Each action is named by the id of the menu entry it runs.
#pragma once

#include <algorithm>
#include <array>
#include <functional>
#include <string_view>

#include "core/menu_layout.hpp"

namespace petalune {

inline constexpr std::array<std::string_view, 3> kLauncherActions{kPauseId, kNightId, kQuitId};

constexpr bool is_launcher_action(std::string_view name) {
  return std::find(kLauncherActions.begin(), kLauncherActions.end(), name) !=
         kLauncherActions.end();
}

// Runs a menu entry's command exactly as a click on the entry would. Any
// thread; returns once the command has run on the main thread.
using RunMenuCommand = std::function<void(std::string_view id)>;

// Where actions from other launches come in: called once, on any thread,
// with the way to run them, once the menu works and the page has been sent
// its stored settings.
using ActionSource = std::function<void(RunMenuCommand run_command)>;

}  // namespace petalune
