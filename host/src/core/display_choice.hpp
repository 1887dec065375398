// Which display the overlay covers, at start and again whenever the displays
// change (a new resolution, a monitor plugged in or out, a lid closed).
#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace petalune {

// A rectangle in one coordinate space shared by the window and the displays
// (the backend's own: AppKit's points, GDK's logical pixels). Which way y
// points does not matter here.
struct Area {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// The index of the display that holds the largest part of window; when none
// holds any of it (its display went away, or the arrangement moved), the
// primary display, which holds the menu bar or is the one the desktop calls
// primary. A tie goes to the primary display, then to the earlier one.
// nullopt when there is no display at all; an out-of-range primary counts
// as the first display.
std::optional<std::size_t> display_to_cover(const Area& window, std::span<const Area> displays,
                                            std::size_t primary);

}  // namespace petalune
