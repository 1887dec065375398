// Where settings.json lives, reading it once at start-up and rewriting it
// after each change. The record in memory is what counts while the program
// runs: loading falls back to the defaults without a word, and a save that
// fails, or can only be written in place, says so in one line on standard
// error but changes nothing else.
#include <cstdio>
#include <system_error>

#include "app_config.hpp"
#include "core/settings.hpp"
#include "posix/regular_file.hpp"
#include "shell/shell.hpp"

namespace petalune {

namespace {

// A valid file is under a hundred bytes; anything this long is not one, and
// is not read into memory to find that out.
constexpr std::size_t kMaxSettingsBytes = 64 * 1024;

// One line, so a user who starts the program from a terminal learns that the
// choices will not come back; no dialog, the menu goes on working.
void report_save_failure(const std::filesystem::path& path, const std::string& reason) {
  const std::string line =
      "petalune: cannot save settings to " + path.string() + ": " + reason + "\n";
  std::fputs(line.c_str(), stderr);
}

// Saved, but without the guard against a crash mid-write; the user learns
// why, and how to get it back.
void report_saved_in_place(const std::filesystem::path& path) {
  const std::string line = "petalune: saved settings to " + path.string() +
                           " in place: its folder cannot be written, so a crash while saving "
                           "could damage the file\n";
  std::fputs(line.c_str(), stderr);
}

}  // namespace

std::optional<std::filesystem::path> settings_path(Shell& shell) {
  std::optional<std::filesystem::path> config = shell.config_dir();
  if (!config)
    return std::nullopt;
  return *config / kAppConfig.identifier / "settings.json";
}

AppSettings load_settings(const std::optional<std::filesystem::path>& path) {
  if (!path)
    return AppSettings{};
  try {
    if (std::optional<std::string> text = read_small_regular_file(*path, kMaxSettingsBytes))
      return parse_settings(*text);
  } catch (...) {
    // Out of memory: the defaults, like any unreadable file.
  }
  return AppSettings{};
}

void save_settings(const std::optional<std::filesystem::path>& path, const AppSettings& settings) {
  if (!path)
    return;
  try {
    if (path->has_parent_path()) {
      std::error_code error;
      std::filesystem::create_directories(path->parent_path(), error);
      if (error) {
        report_save_failure(*path, "cannot create the folder: " + error.message());
        return;
      }
    }
    Result<Replacement> saved = replace_regular_file(*path, format_settings(settings));
    if (!saved)
      report_save_failure(*path, saved.error().message);
    else if (*saved == Replacement::in_place)
      report_saved_in_place(*path);
  } catch (...) {
    // Out of memory while formatting: the change still holds for this run.
  }
}

}  // namespace petalune
