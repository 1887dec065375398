// The settings record's value sets and the text that save_settings writes.
#include "core/settings.hpp"

#include <array>
#include <nlohmann/json.hpp>

namespace petalune {

namespace {

constexpr std::array<std::string_view, 4> kModes = {"aruvel", "magic", "spark", "veridelle"};
constexpr std::array<std::string_view, 3> kFocuses = {"quiet", "normal", "play"};

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& values, std::string_view text) {
  for (std::string_view value : values) {
    if (value == text)
      return true;
  }
  return false;
}

// A JSON string literal. Bytes that are not UTF-8 become U+FFFD instead of an
// exception, so that the written file is always valid UTF-8 JSON.
std::string json_string(std::string_view text) {
  return nlohmann::json(std::string(text))
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

bool is_known_mode(std::string_view mode) {
  return contains(kModes, mode);
}

bool is_known_focus(std::string_view focus) {
  return contains(kFocuses, focus);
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
