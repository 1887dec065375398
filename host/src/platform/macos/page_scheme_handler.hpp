// Serves the embedded page files to the web view under a URL scheme of our
// own, so the page never comes from disk or the network. Objective-C++ only.
#pragma once

#import <WebKit/WebKit.h>

#include <string_view>

NS_ASSUME_NONNULL_BEGIN

namespace petalune::macos {

inline NSString* const kPageScheme = @"petalune";

// The address under which the web view finds a page file, e.g.
// "petalune://app/index.html"; nil when the name makes no address.
NSURL* _Nullable page_url(std::string_view page);

}  // namespace petalune::macos

// Answers each request of the scheme at once from the embedded files.
@interface PetalunePageSchemeHandler : NSObject <WKURLSchemeHandler>
@end

NS_ASSUME_NONNULL_END
