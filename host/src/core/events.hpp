// The host-to-page events: names and compact JSON payloads.
#pragma once

#include <string>
#include <string_view>

#include "core/settings.hpp"
#include "shell/result.hpp"

namespace petalune {

class Window;

inline constexpr std::string_view kPausedChanged = "aruvel-paused-changed";
inline constexpr std::string_view kNightChanged = "aruvel-night-changed";
inline constexpr std::string_view kModeChanged = "aruvel-mode-changed";
inline constexpr std::string_view kFocusChanged = "aruvel-focus-changed";
inline constexpr std::string_view kCursorMoved = "aruvel-cursor-moved";
// Beside the five: whether the page draws every other frame to save power.
inline constexpr std::string_view kPowerSavingChanged = "aruvel-power-saving-changed";

// Payload texts: true/false, a JSON string, and [x,y] with null for a
// coordinate that is not finite.
std::string bool_payload(bool value);
std::string string_payload(std::string_view text);
std::string cursor_payload(double x, double y);

Status send_paused(Window& window, bool paused);
Status send_cursor(Window& window, double x, double y);
Status send_power_saving(Window& window, bool saving);
// Sends night, mode and focus, in that order; each send stands alone.
void emit_settings(Window& window, const AppSettings& settings);

}  // namespace petalune
