// The web view's navigation delegate: keeps the overlay on its own page and
// tells the page mailbox when the page loads and when the web process dies.
// Objective-C++ only.
#pragma once

#import <WebKit/WebKit.h>

#include <memory>

#include "bridge/page_mailbox.hpp"

NS_ASSUME_NONNULL_BEGIN

@interface PetaluneNavigationObserver : NSObject <WKNavigationDelegate>
- (instancetype)initWithMailbox:(std::weak_ptr<petalune::bridge::PageMailbox>)mailbox
                        pageURL:(NSURL*)pageURL NS_DESIGNATED_INITIALIZER;
- (instancetype)init NS_UNAVAILABLE;
@end

NS_ASSUME_NONNULL_END
