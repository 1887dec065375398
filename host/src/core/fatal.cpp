#include "core/fatal.hpp"

#include <cstdio>
#include <cstdlib>

namespace petalune {

void fatal(std::string_view report) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(report.size()), report.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace petalune
