// The program's entry on POSIX systems: one overlay per user, kept alive by
// a supervising parent.
#pragma once

#include <functional>

namespace petalune::process {

// When another copy already holds the instance lock, says so on stderr and
// ends with status 0. Otherwise keeps the lock for as long as the program
// runs and runs program under supervise(). Never returns.
[[noreturn]] void launch(const std::function<void()>& program);

}  // namespace petalune::process
