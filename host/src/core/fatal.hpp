// Start-up failures: a report on standard error, then abort.
#pragma once

#include <string_view>

namespace petalune {

[[noreturn]] void fatal(std::string_view report);

// Called by fatal() after the report and just before the abort, so that a
// supervising parent can tell a start-up failure (which a restart would not
// mend) from a crash. Must be async-signal-safe; nullptr for none.
using FatalListener = void (*)();
void set_fatal_listener(FatalListener listener);

}  // namespace petalune
