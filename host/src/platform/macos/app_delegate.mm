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

// The program keeps no window state to restore; saying so spares the
// warning AppKit logs at launch since macOS 14.
- (BOOL)applicationSupportsSecureRestorableState:(NSApplication*)application {
  return YES;
}

@end
