// Texts as JSON string literals: the one escaper behind the settings file,
// the event payloads and the scripts that carry events into the page.
#pragma once

#include <string>
#include <string_view>

namespace petalune {

// The text as a compact JSON string literal, quotes included. Bytes that are
// not UTF-8 become U+FFFD instead of an exception, so the result is always
// valid UTF-8 JSON.
std::string json_string(std::string_view text);

}  // namespace petalune
