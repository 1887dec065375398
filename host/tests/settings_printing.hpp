// Readable AppSettings in test failure messages.
#pragma once

#include <ostream>

#include "core/settings.hpp"

namespace petalune {

inline void PrintTo(const AppSettings& settings, std::ostream* out) {
  *out << "{night " << (settings.night ? "true" : "false") << ", mode \"" << settings.mode
       << "\", focus \"" << settings.focus << "\"}";
}

}  // namespace petalune
