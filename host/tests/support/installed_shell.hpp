// A fake shell laid out like an installed application inside a temporary
// folder: a configuration folder, a resource folder holding the status icon
// and an executable two folders below the folder "app" (app/build/bin).
#pragma once

#include <filesystem>
#include <string_view>

#include "fakes/fake_shell.hpp"
#include "support/temp_folder.hpp"

namespace petalune::testing {

inline void install_into(FakeShell& shell, const std::filesystem::path& root) {
  shell.config = root / "config";
  shell.resources = root / "resources";
  shell.executable = root / "app" / "build" / "bin" / "petalune";
  write_file(root / "resources" / "icons" / "icon.png", "icon");
}

inline std::filesystem::path settings_file(const std::filesystem::path& root) {
  return root / "config" / "com.petalune" / "settings.json";
}

// The file as the program writes it: five lines, no final line feed.
inline std::string settings_text(bool night, std::string_view mode, std::string_view focus) {
  return std::string("{\n  \"night\": ") + (night ? "true" : "false") + ",\n  \"mode\": \"" +
         std::string(mode) + "\",\n  \"focus\": \"" + std::string(focus) + "\"\n}";
}

}  // namespace petalune::testing
