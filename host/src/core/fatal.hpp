// Start-up failures: a report on standard error, then abort.
#pragma once

#include <string_view>

namespace petalune {

[[noreturn]] void fatal(std::string_view report);

}  // namespace petalune
