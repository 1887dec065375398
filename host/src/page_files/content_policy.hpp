// The content-security policy every page file is served with, by each
// backend's scheme handler as a "Content-Security-Policy" response header.
// The page draws on a canvas from its own two files and hears from the host
// through script the web view injects, so it needs nothing from elsewhere:
// no fetch, socket, image, font or frame from any network address. Only its
// own origin is allowed (its scripts, and reading its own files, which only
// the embedded ones are), plus its inline style sheet.
#pragma once

#include <string_view>

namespace petalune::page_files {

inline constexpr std::string_view kContentPolicyHeader = "Content-Security-Policy";
inline constexpr std::string_view kContentPolicy =
    "default-src 'none'; script-src 'self'; connect-src 'self'; "
    "style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; base-uri 'none'; form-action 'none'";

}  // namespace petalune::page_files
