// The part of Apple's IOKit power sources API that the backend uses,
// declared as Apple documents it (IOKit/ps/IOPowerSources.h). Apple's header
// carries no nullability: each of these may answer NULL on failure.
#pragma once

#include <CoreFoundation/CoreFoundation.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*IOPowerSourceCallbackType)(void* context);

// A snapshot of the power sources; the caller releases it (CFRelease).
CFTypeRef IOPSCopyPowerSourcesInfo(void);
// The source that powers the computer in the snapshot: kIOPMACPowerKey,
// kIOPMBatteryPowerKey or kIOPMUPSPowerKey. Not the caller's to release.
CFStringRef IOPSGetProvidingPowerSourceType(CFTypeRef snapshot);
// A run loop source that calls callback whenever a power source changes;
// the caller releases it.
CFRunLoopSourceRef IOPSNotificationCreateRunLoopSource(IOPowerSourceCallbackType callback,
                                                       void* context);

#ifdef __cplusplus
}
#endif
