// Background threads that run on their own and are never joined.
#pragma once

#include <functional>

namespace petalune {

// Starts body on a new thread with the default stack size and detaches it.
// A thread that cannot be started stops the program with
// "failed to spawn thread: " and the system's error.
void spawn_detached(std::function<void()> body);

}  // namespace petalune
