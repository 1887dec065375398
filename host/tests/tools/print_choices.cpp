// Prints the modes and strengths the host accepts, as one line of JSON:
//   {"modes":[...],"focuses":[...],"defaultMode":"...","defaultFocus":"..."}
// The page's tests run it to check that the page's own tables name the same
// ones (tests/page/host-choices.test.js).
#include <array>
#include <cstddef>
#include <iostream>
#include <string>
#include <string_view>

#include "core/choices.hpp"
#include "core/json_string.hpp"
#include "core/settings.hpp"

namespace {

template <std::size_t N>
std::string json_list(const std::array<petalune::Choice, N>& choices) {
  std::string out = "[";
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0)
      out += ',';
    out += petalune::json_string(choices[i].name);
  }
  return out + "]";
}

}  // namespace

int main() {
  std::cout << "{\"modes\":" << json_list(petalune::kModes)
            << ",\"focuses\":" << json_list(petalune::kFocuses)
            << ",\"defaultMode\":" << petalune::json_string(petalune::kDefaultMode)
            << ",\"defaultFocus\":" << petalune::json_string(petalune::kDefaultFocus) << "}\n";
  return 0;
}
