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

Result<geometry::DeviceSpace> device_space_of(NSWindow* _Nullable window) {
  Result<double> primary_height = primary_screen_height();
  if (!primary_height) {
    return primary_height.error();
  }
  const CGFloat scale =
      window != nil ? [window backingScaleFactor] : [[NSScreen screens][0] backingScaleFactor];
  return geometry::DeviceSpace{*primary_height, static_cast<double>(scale)};
}

geometry::PointRect point_rect(NSRect rect) {
  return {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height};
}

NSRect ns_rect(const geometry::PointRect& rect) {
  return NSMakeRect(rect.x, rect.y, rect.width, rect.height);
}

}  // namespace petalune::macos
