// AppKit's screen space and the shell's device-pixel space.
//
// AppKit: points, origin at the bottom-left corner of the primary screen
// (the one holding the menu bar), y upwards; every screen has its own
// backing scale factor. The shell: device pixels, origin at the top-left
// corner of the primary screen, y downwards (shell/shell.hpp).
//
// A point converts with the scale factor of the screen it lies on; the
// primary screen's height (in points) flips the y axis.
#pragma once

#include "shell/shell.hpp"

namespace petalune::geometry {

// A rectangle in AppKit's screen space (an NSRect's numbers).
struct PointRect {
  double x = 0;  // left edge
  double y = 0;  // bottom edge
  double width = 0;
  double height = 0;
  bool operator==(const PointRect&) const = default;
};

struct PointPosition {
  double x = 0;
  double y = 0;
  bool operator==(const PointPosition&) const = default;
};

// The top-left corner of a rectangle (a window's frame, a screen's frame),
// in device pixels of the shell's space.
DevicePosition top_left_in_device_pixels(const PointRect& rect, double primary_height,
                                         double scale);
// A screen's frame as a Display's position and size.
Display display_from_screen(const PointRect& screen_frame, double primary_height, double scale);
// The pointer (NSEvent.mouseLocation) in device pixels of the shell's space.
CursorPosition cursor_in_device_pixels(PointPosition location, double primary_height, double scale);
// `current` moved so that its top-left corner lies at a device-pixel
// position; its size is kept.
PointRect frame_at_device_position(const PointRect& current, DevicePosition top_left,
                                   double primary_height, double scale);
// `current` resized to a device-pixel size, its top-left corner kept where
// it is (in AppKit's y-up space that moves the bottom edge).
PointRect frame_with_device_size(const PointRect& current, DeviceSize size, double scale);

}  // namespace petalune::geometry
