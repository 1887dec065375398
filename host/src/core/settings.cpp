// Checks against the value sets, and the text that save_settings writes.
#include "core/settings.hpp"

#include "core/json_string.hpp"

namespace petalune {

bool is_known_mode(std::string_view mode) {
  return is_one_of(kModes, mode);
}

bool is_known_focus(std::string_view focus) {
  return is_one_of(kFocuses, focus);
}

std::string format_settings(const AppSettings& settings) {
  std::string text = "{\n";
  text += "  \"night\": ";
  text += settings.night ? "true" : "false";
  text += ",\n  \"mode\": ";
  text += json_string(settings.mode);
  text += ",\n  \"focus\": ";
  text += json_string(settings.focus);
  text += "\n}";
  return text;
}

}  // namespace petalune
