// Reports the Mac's power state: whether the battery powers it (IOKit's power
// sources) and whether Low Power Mode is on (macOS 12 and later), now and
// whenever either changes. Objective-C++ only.
#pragma once

#import <Foundation/Foundation.h>
#include <CoreFoundation/CoreFoundation.h>

#include <functional>

#include "shell/shell.hpp"

namespace petalune::macos {

class PowerWatch {
 public:
  // Called on the main thread; repeats are possible.
  using Report = std::function<void(PowerState)>;

  // Main thread. Reports the state once at once, then on each change.
  explicit PowerWatch(Report changed);
  ~PowerWatch();
  PowerWatch(const PowerWatch&) = delete;
  PowerWatch& operator=(const PowerWatch&) = delete;

 private:
  static void on_power_source_changed(void* self);
  void report();

  Report report_;
  CFRunLoopSourceRef power_sources_ = nullptr;
  id<NSObject> low_power_observer_ = nil;
};

}  // namespace petalune::macos
