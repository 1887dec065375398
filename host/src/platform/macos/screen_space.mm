#include "screen_space.hpp"

namespace petalune::macos {

Result<double> primary_screen_height() {
  // AppKit lists the primary screen first.
  NSArray<NSScreen*>* screens = [NSScreen screens];
  if (screens.count == 0) {
    return Error{"no screen is attached"};
  }
  return static_cast<double>([screens[0] frame].size.height);
}

double scale_factor_at(NSPoint point) {
  NSArray<NSScreen*>* screens = [NSScreen screens];
  for (NSScreen* screen in screens) {
    // Edges included: the pointer can rest on a screen's top edge, which
    // NSPointInRect leaves out.
    const NSRect frame = [screen frame];
    if (point.x >= NSMinX(frame) && point.x <= NSMaxX(frame) && point.y >= NSMinY(frame) &&
        point.y <= NSMaxY(frame)) {
      return static_cast<double>([screen backingScaleFactor]);
    }
  }
  return screens.count > 0 ? static_cast<double>([screens[0] backingScaleFactor]) : 1.0;
}

geometry::PointRect point_rect(NSRect rect) {
  return {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height};
}

NSRect ns_rect(const geometry::PointRect& rect) {
  return NSMakeRect(rect.x, rect.y, rect.width, rect.height);
}

}  // namespace petalune::macos
