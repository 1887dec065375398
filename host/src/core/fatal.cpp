#include "core/fatal.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace petalune {

namespace {

std::atomic<FatalListener> fatal_listener{nullptr};

}  // namespace

void set_fatal_listener(FatalListener listener) {
  fatal_listener.store(listener);
}

void fatal(std::string_view report) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(report.size()), report.data());
  std::fflush(stderr);
  if (FatalListener listener = fatal_listener.load())
    listener();
  std::abort();
}

}  // namespace petalune
