// The program's entry on POSIX systems: one overlay per user, kept alive by
// a supervising parent.
#pragma once

#include <functional>

namespace petalune::process {

// As the parent: when another copy already holds the instance lock, says so
// on stderr and ends with status 0; otherwise keeps the lock for as long as
// it runs and supervises overlay processes, each a fresh exec of this same
// executable with argv. As such an overlay process (told so by the parent
// through the environment): runs program. Never returns.
[[noreturn]] void launch(char** argv, const std::function<void()>& program);

}  // namespace petalune::process
