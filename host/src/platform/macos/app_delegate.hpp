// The application's delegate: tells the shell when AppKit has finished
// launching, the moment the overlay window may be made. Objective-C++ only.
#pragma once

#import <AppKit/AppKit.h>

NS_ASSUME_NONNULL_BEGIN

@interface PetaluneAppDelegate : NSObject <NSApplicationDelegate>
// launched runs once, on the main thread, inside the run loop.
- (instancetype)initWithLaunchHandler:(void (^)(void))launched NS_DESIGNATED_INITIALIZER;
- (instancetype)init NS_UNAVAILABLE;
@end

NS_ASSUME_NONNULL_END
