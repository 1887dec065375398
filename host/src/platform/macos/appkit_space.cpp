#include "appkit_space.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace petalune::geometry {
namespace {

// Whole device pixels: the nearest one, halves away from zero (std::lround).
// A frame on whole points lands on whole pixels at any whole scale; rounding
// only removes what floating-point arithmetic leaves behind, and picks a
// pixel for an edge that AppKit placed between two.
std::int32_t device_coordinate(double value) {
  constexpr double lowest = std::numeric_limits<std::int32_t>::min();
  constexpr double highest = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::lround(std::clamp(value, lowest, highest)));
}

std::uint32_t device_length(double value) {
  constexpr double highest = std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(std::llround(std::clamp(value, 0.0, highest)));
}

// AppKit's y of a rectangle's top edge <-> the shell's y of the same edge, in
// points: the primary screen's height flips the axis.
double flipped(double y, double primary_height) {
  return primary_height - y;
}

}  // namespace

DevicePosition top_left_in_device_pixels(const PointRect& rect, const DeviceSpace& space) {
  return {device_coordinate(rect.x * space.scale),
          device_coordinate(flipped(rect.y + rect.height, space.primary_height) * space.scale)};
}

Display display_from_screen(const PointRect& screen_frame, double primary_height, double scale) {
  Display display;
  display.position = top_left_in_device_pixels(screen_frame, {primary_height, scale});
  display.size = {device_length(screen_frame.width * scale),
                  device_length(screen_frame.height * scale)};
  display.scale_factor = scale;
  return display;
}

CursorPosition cursor_in_device_pixels(PointPosition location, const DeviceSpace& space) {
  // The tracker divides by the scale again and wants the fractions kept.
  return {location.x * space.scale, flipped(location.y, space.primary_height) * space.scale};
}

PointRect frame_at_device_position(const PointRect& current, DevicePosition top_left,
                                   const DeviceSpace& space) {
  const double top = flipped(top_left.y / space.scale, space.primary_height);
  return {top_left.x / space.scale, top - current.height, current.width, current.height};
}

PointRect frame_with_device_size(const PointRect& current, DeviceSize size, double scale) {
  const double top = current.y + current.height;
  const double height = size.height / scale;
  return {current.x, top - height, size.width / scale, height};
}

}  // namespace petalune::geometry
