// Payloads of the host-to-page events and the senders built on them. Payloads
// are compact JSON; a failed send is the caller's to drop.
#include "core/events.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

#include "core/json_string.hpp"
#include "shell/shell.hpp"

namespace petalune {

namespace {

std::string json_number(double value) {
  // JSON has no NaN or infinity; the page ignores a coordinate that is null.
  if (!std::isfinite(value))
    return "null";
  return nlohmann::json(value).dump();
}

}  // namespace

std::string bool_payload(bool value) {
  return value ? "true" : "false";
}

std::string string_payload(std::string_view text) {
  return json_string(text);
}

std::string cursor_payload(double x, double y) {
  // Appended piece by piece: GCC 12 at -O3 misreads `"[" + std::string` as
  // an overlapping copy (-Wrestrict).
  std::string payload = "[";
  payload += json_number(x);
  payload += ',';
  payload += json_number(y);
  payload += ']';
  return payload;
}

Status send_paused(Window& window, bool paused) {
  return window.send(kPausedChanged, bool_payload(paused));
}

Status send_cursor(Window& window, double x, double y) {
  return window.send(kCursorMoved, cursor_payload(x, y));
}

Status send_power_saving(Window& window, bool saving) {
  return window.send(kPowerSavingChanged, bool_payload(saving));
}

void emit_settings(Window& window, const AppSettings& settings) {
  // Each send stands alone: a failure does not keep the others from the page.
  ignore(window.send(kNightChanged, bool_payload(settings.night)));
  ignore(window.send(kModeChanged, string_payload(settings.mode)));
  ignore(window.send(kFocusChanged, string_payload(settings.focus)));
}

}  // namespace petalune
