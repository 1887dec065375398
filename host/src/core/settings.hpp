// The user's three stored choices and their file, settings.json.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/choices.hpp"

namespace petalune {

class Shell;

// The accepted values of mode and focus are the names in kModes and kFocuses.
inline constexpr std::string_view kDefaultMode = "aruvel";
inline constexpr std::string_view kDefaultFocus = "normal";
static_assert(is_one_of(kModes, kDefaultMode) && is_one_of(kFocuses, kDefaultFocus));

struct AppSettings {
  bool night = false;
  std::string mode = std::string(kDefaultMode);
  std::string focus = std::string(kDefaultFocus);
  bool operator==(const AppSettings&) const = default;
};

bool is_known_mode(std::string_view mode);
bool is_known_focus(std::string_view focus);

// <config dir>/com.petalune/settings.json, or nullopt when the shell knows no
// configuration folder. Touches nothing on disk.
std::optional<std::filesystem::path> settings_path(Shell& shell);

// The strict reader alone: the record exactly as the text holds it, mode and
// focus not yet normalised, or nullopt when the text is refused (the case in
// which loading falls back to the defaults).
std::optional<AppSettings> parse_settings_strictly(std::string_view text);
// Parses a settings text strictly; any fault gives the defaults for all three
// fields, then mode and focus are normalised.
AppSettings parse_settings(std::string_view text);
// Reads and parses the file; never fails (defaults when anything is wrong,
// including a path that holds no regular file or one too long to be valid).
// Never waits on what lies at the path.
AppSettings load_settings(const std::optional<std::filesystem::path>& path);

// The five-line form that save_settings writes (no final line feed).
std::string format_settings(const AppSettings& settings);
// Creates missing folders and replaces the file atomically, so that a crash
// leaves the old file or the new one whole. A failure leaves the old file as
// it was and is reported in one line on standard error; nothing else changes.
// In a folder that may not be written, a file that may is written in place,
// which one line on standard error says.
void save_settings(const std::optional<std::filesystem::path>& path, const AppSettings& settings);

}  // namespace petalune
