// Serves the embedded page files to the web view under a URL scheme of our
// own, so the page never comes from disk or the network.
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

namespace petalune::gtk {

inline constexpr const char* kPageScheme = "petalune";

// The address under which the web view finds a page file, e.g.
// "petalune://app/index.html".
std::string page_uri(std::string_view page);

void register_page_scheme(WebKitWebContext* context);

}  // namespace petalune::gtk
