#include "process/launch.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "process/instance_lock.hpp"
#include "process/supervisor.hpp"

namespace petalune::process {

namespace {

void report(const char* what, const Error& error) {
  std::fprintf(stderr, "Petalune: %s: %s\n", what, error.message.c_str());
}

// A lock that cannot be taken at all (no writable runtime folder) costs the
// one-copy guarantee, not the program: it runs on, as it did before there
// was a lock.
std::optional<InstanceLock> lock_or_end() {
  Result<std::filesystem::path> file =
      instance_lock_path(std::getenv("XDG_RUNTIME_DIR"), ::getuid());
  if (!file) {
    report("cannot check for another running copy", file.error());
    return std::nullopt;
  }
  Result<LockOutcome> outcome = take_instance_lock(*file);
  if (!outcome) {
    report("cannot check for another running copy", outcome.error());
    return std::nullopt;
  }
  if (std::holds_alternative<AlreadyRunning>(*outcome)) {
    std::fputs("Petalune is already running\n", stderr);
    std::fflush(stderr);
    ::_exit(0);
  }
  return std::get<InstanceLock>(std::move(*outcome));
}

}  // namespace

void launch(const std::function<void()>& program) {
  // Held until the parent ends; the overlay process shares the descriptor.
  const std::optional<InstanceLock> lock = lock_or_end();
  supervise(program);
}

}  // namespace petalune::process
