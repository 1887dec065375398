// The cursor tracker: the overlay ignores the mouse, so the host reports the
// pointer to the page itself, as "aruvel-cursor-moved" in page coordinates.
#pragma once

#include <array>
#include <memory>

#include "shell/shell.hpp"

namespace petalune {

// The pointer relative to the window's top-left corner, in the page's CSS
// pixels: (cursor - window) / scale in double precision. Nothing is rounded
// or clamped; a pointer off the window gives negative or oversized values.
std::array<double, 2> page_position(CursorPosition cursor, DevicePosition window, double scale);

// One pass: reads the cursor position, the window's outer position and its
// scale factor, in that order, each through the main thread; when all three
// succeed, sends the page position. Every error is dropped.
void track_cursor_once(Shell& shell, Window& window);

// Runs passes 24 ms apart on a detached thread for the rest of the process,
// none while the window is off the screen (Window::watch_shown) and one at
// once when it is shown again. The shell and the window must live until the
// process ends.
void start_cursor_tracking(Shell& shell, std::shared_ptr<Window> window);

}  // namespace petalune
