#include "power_watch.hpp"

#include <IOKit/ps/IOPSKeys.h>
#include <IOKit/ps/IOPowerSources.h>

#include <utility>

namespace petalune::macos {
namespace {

bool on_battery() {
  CFTypeRef snapshot = IOPSCopyPowerSourcesInfo();
  if (snapshot == nullptr) {
    return false;
  }
  CFStringRef source = IOPSGetProvidingPowerSourceType(snapshot);
  const bool battery =
      source != nullptr && [(__bridge NSString*)source isEqualToString:@kIOPMBatteryPowerKey];
  CFRelease(snapshot);
  return battery;
}

bool low_power_mode() {
  if (@available(macOS 12.0, *)) {
    return [NSProcessInfo processInfo].lowPowerModeEnabled;
  }
  return false;
}

}  // namespace

PowerWatch::PowerWatch(Report changed) : report_(std::move(changed)) {
  // The callback runs on the run loop it is added to: the main one.
  power_sources_ = IOPSNotificationCreateRunLoopSource(&PowerWatch::on_power_source_changed, this);
  if (power_sources_ != nullptr) {
    CFRunLoopAddSource(CFRunLoopGetMain(), power_sources_, kCFRunLoopDefaultMode);
  }
  if (@available(macOS 12.0, *)) {
    // Posted on no particular thread: the block runs on the main queue.
    PowerWatch* watch = this;
    low_power_observer_ = [[NSNotificationCenter defaultCenter]
        addObserverForName:NSProcessInfoPowerStateDidChangeNotification
                    object:nil
                     queue:[NSOperationQueue mainQueue]
                usingBlock:^(NSNotification*) {
                  watch->report();
                }];
  }
  report();
}

PowerWatch::~PowerWatch() {
  if (low_power_observer_ != nil) {
    [[NSNotificationCenter defaultCenter] removeObserver:low_power_observer_];
  }
  if (power_sources_ != nullptr) {
    CFRunLoopSourceInvalidate(power_sources_);
    CFRelease(power_sources_);
  }
}

void PowerWatch::on_power_source_changed(void* self) {
  static_cast<PowerWatch*>(self)->report();
}

void PowerWatch::report() {
  report_(PowerState{.on_battery = on_battery(), .power_saver = low_power_mode()});
}

}  // namespace petalune::macos
