#include "core/tracker.hpp"

#include <chrono>
#include <optional>

#include "core/detached_thread.hpp"
#include "core/events.hpp"
#include "core/tracker_gate.hpp"

namespace petalune {

namespace {

// Asks the main thread for one value and waits for the answer. A request that
// cannot reach the main thread is a failed read like any other.
template <class T, class Read>
std::optional<T> read_on_main_thread(Shell& shell, Read read) {
  std::optional<Result<T>> answer;
  if (!shell.run_on_main_thread([&] { answer.emplace(read()); }))
    return std::nullopt;
  if (!answer || !answer->ok())
    return std::nullopt;
  return std::move(*answer).value();
}

// A fixed pause after each pass rather than a fixed rate: a slow main thread
// delays the next pass instead of piling up requests.
constexpr std::chrono::milliseconds kPassInterval{24};

}  // namespace

std::array<double, 2> page_position(CursorPosition cursor, DevicePosition window, double scale) {
  return {(cursor.x - static_cast<double>(window.x)) / scale,
          (cursor.y - static_cast<double>(window.y)) / scale};
}

void track_cursor_once(Shell& shell, Window& window) {
  // All three reads are made on every pass, even after one has failed.
  auto cursor = read_on_main_thread<CursorPosition>(shell, [&] { return shell.cursor_position(); });
  auto origin = read_on_main_thread<DevicePosition>(shell, [&] { return window.outer_position(); });
  auto scale = read_on_main_thread<double>(shell, [&] { return window.scale_factor(); });
  if (!cursor || !origin || !scale)
    return;
  const auto [x, y] = page_position(*cursor, *origin, *scale);
  ignore(send_cursor(window, x, y));
}

void start_cursor_tracking(Shell& shell, std::shared_ptr<Window> window) {
  // Told before the thread starts, so that an overlay that starts hidden is
  // never read.
  auto gate = std::make_shared<TrackerGate>();
  window->watch_shown([gate](bool shown) { gate->set_shown(shown); });
  spawn_detached([&shell, window = std::move(window), gate] {
    // No change detection: the page relies on a steady stream of positions
    // while it shows, paused or not.
    for (;;) {
      gate->wait_until_shown();
      track_cursor_once(shell, *window);
      gate->pause_after_pass(kPassInterval);
    }
  });
}

}  // namespace petalune
