// Starting the helper programs (open, osascript) as child processes.
// Plain POSIX, so that Linux builds and tests it too.
#pragma once

#include <string>
#include <vector>

#include "shell/result.hpp"

namespace petalune::macos {

// Starts argv[0], found on PATH, with argv as its argument vector (no shell
// ever reads the text), and returns without waiting for it. A detached
// thread waits for the child's end, so it never lingers as a zombie and the
// caller (the main thread) never blocks. An error when nothing was started.
Status spawn_detached(const std::vector<std::string>& argv);

}  // namespace petalune::macos
