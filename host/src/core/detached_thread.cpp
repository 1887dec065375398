#include "core/detached_thread.hpp"

#include <string>
#include <system_error>
#include <thread>

#include "core/fatal.hpp"

namespace petalune {

void spawn_detached(std::function<void()> body) {
  try {
    std::thread(std::move(body)).detach();
  } catch (const std::system_error& error) {
    fatal(std::string("failed to spawn thread: ") + error.what());
  }
}

}  // namespace petalune
