// Starts helper programs (the URL opener) without waiting for them.
#pragma once

#include <string>
#include <vector>

#include "shell/result.hpp"

namespace petalune::gtk {

// Starts argv[0], found on the program path, with the rest as its arguments;
// stdin is /dev/null. The main loop reaps the child when it ends, so it never
// lingers as a zombie and nobody blocks on it.
Status spawn_detached(const std::vector<std::string>& argv);

}  // namespace petalune::gtk
