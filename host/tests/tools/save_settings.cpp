// Saves one settings record the way a menu command does, then ends: a process
// of its own that the fault tests can kill at any step of the save
// (settings_save_kill_test.cpp).
//   petalune-save-settings PATH NIGHT(true|false) MODE FOCUS
#include <cstdio>
#include <string_view>

#include "core/settings.hpp"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: petalune-save-settings PATH true|false MODE FOCUS\n", stderr);
    return 2;
  }
  const petalune::AppSettings settings{std::string_view(argv[2]) == "true", argv[3], argv[4]};
  petalune::save_settings(std::filesystem::path(argv[1]), settings);
  return 0;
}
