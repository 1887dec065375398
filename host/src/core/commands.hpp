// The menu-event handler: what each entry of the status menu does.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "core/settings.hpp"
#include "core/tray_state.hpp"
#include "shell/shell.hpp"

namespace petalune {

// Handles of the entries whose label or check mark follows the state; the
// mode and focus handles are in the order of kModeEntries and kFocusEntries.
struct MenuHandles {
  EntryId pause;
  EntryId night;
  std::array<EntryId, kModes.size()> modes;
  std::array<EntryId, kFocuses.size()> focuses;
};

// Everything the handler works on, handed over by create_tray.
struct MenuContext {
  // The shell lives until the process ends.
  Shell* shell = nullptr;
  // Kept from start-up; none means nothing is ever written.
  std::optional<std::filesystem::path> settings_path;
  std::shared_ptr<TrayState> state;
  MenuHandles entries;
};

// Runs the command of the entry with this id; an unknown id does nothing.
// Called on the main thread, one event at a time.
void handle_menu_event(const MenuContext& context, std::string_view id);

// The maker's web site that "site" opens (a build setting).
std::string_view site_url();

}  // namespace petalune
