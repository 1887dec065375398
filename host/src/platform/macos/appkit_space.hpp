// AppKit's screen space and the shell's device-pixel space.
//
// AppKit: points, origin at the bottom-left corner of the primary screen
// (the one holding the menu bar), y upwards; every screen has its own
// backing scale factor. The shell: device pixels, origin at the top-left
// corner of the primary screen, y downwards (shell/shell.hpp).
//
// AppKit has no device-pixel space that spans screens of different scales,
// so the shell's space is AppKit's, flipped at the primary screen's height
// and multiplied by one scale factor for every point of the desktop: the
// overlay window's. The window's position and the pointer are both given in
// that space, and the tracker's division by the window's factor gives back
// points (the page's CSS pixels) wherever the pointer is. Scaling the pointer
// by the factor of the screen it is on instead would put a pointer on a 1x
// monitor inside an overlay on a 2x screen.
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

// One device-pixel space: AppKit's points flipped at the primary screen's
// height (in points) and multiplied by `scale`. The backend's window
// operations and its pointer use the overlay window's backing scale factor;
// a Display is given in the overlay window's space too, so that moving the
// window onto a screen of another scale lands it on that screen's frame.
struct DeviceSpace {
  double primary_height = 0;
  double scale = 1;
};

// The top-left corner of a rectangle (a window's frame, a screen's frame).
DevicePosition top_left_in_device_pixels(const PointRect& rect, const DeviceSpace& space);
// A screen's frame as a Display's position and size, in a space of `scale`.
Display display_from_screen(const PointRect& screen_frame, double primary_height, double scale);
// The pointer (NSEvent.mouseLocation), on whichever screen it is.
CursorPosition cursor_in_device_pixels(PointPosition location, const DeviceSpace& space);
// `current` moved so that its top-left corner lies at a device-pixel
// position; its size is kept.
PointRect frame_at_device_position(const PointRect& current, DevicePosition top_left,
                                   const DeviceSpace& space);
// `current` resized to a device-pixel size, its top-left corner kept where
// it is (in AppKit's y-up space that moves the bottom edge).
PointRect frame_with_device_size(const PointRect& current, DeviceSize size, double scale);

}  // namespace petalune::geometry
