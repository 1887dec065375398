// The menu-event handler: what each entry of the status menu does.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "core/settings.hpp"
#include "core/tray_state.hpp"
#include "shell/shell.hpp"

namespace petalune {

// Everything the handler works on, handed over by create_tray.
struct MenuContext {
  // The shell lives until the process ends.
  Shell* shell = nullptr;
  // Kept from start-up; none means nothing is ever written.
  std::optional<std::filesystem::path> settings_path;
  std::shared_ptr<TrayState> state;
};

// Runs the command of the entry with this id (core/menu_layout.hpp); an
// unknown id does nothing.
// Called on the main thread, one event at a time.
void handle_menu_event(const MenuContext& context, std::string_view id);

// The maker's web site that "site" opens (a build setting).
std::string_view site_url();

}  // namespace petalune
