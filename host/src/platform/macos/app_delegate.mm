#include "app_delegate.hpp"

@implementation PetaluneAppDelegate {
  void (^_Nullable _launched)(void);
}

- (instancetype)initWithLaunchHandler:(void (^)(void))launched {
  self = [super init];
  if (self != nil) {
    _launched = [launched copy];
  }
  return self;
}

- (void)applicationDidFinishLaunching:(NSNotification*)notification {
  void (^launched)(void) = _launched;
  _launched = nil;
  if (launched != nil) {
    launched();
  }
}

// Nothing of the program takes the keyboard: the overlay refuses to be key,
// and the status item's menu works without activation. Yet a launch from
// Finder or `open` activates the application, and an active application
// with no key window swallows the keystrokes meant for the one the user
// works in. It steps back at once (the hosted-Mac job types into another
// application after a launch to see that the keys arrive there).
- (void)applicationDidBecomeActive:(NSNotification*)notification {
  [NSApp deactivate];
}

// The program keeps no window state to restore; saying so spares the
// warning AppKit logs at launch since macOS 14.
- (BOOL)applicationSupportsSecureRestorableState:(NSApplication*)application {
  return YES;
}

@end
