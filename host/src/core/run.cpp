#include "core/run.hpp"

#include <cstdlib>
#include <string>

#include "core/fatal.hpp"
#include "core/windows_ready.hpp"

namespace petalune {

void run(const ShellBuilder& build_shell, const ActionSource& actions) {
  Result<std::unique_ptr<Shell>> built = build_shell(kAppConfig);
  if (!built)
    fatal("error while running the application: " + built.error().message);
  // The cursor tracker, the start-up sender and the menu handler use the shell
  // until the process ends, so it is never destroyed.
  Shell& shell = *std::move(built).value().release();

  const int exit_code = shell.run([&shell, &actions](Status windows_created) {
    if (!windows_created)
      fatal("Failed to setup app: " + windows_created.error().message);
    if (Status set = set_up(shell, actions); !set)
      fatal("Failed to setup app: " + set.error().message);
  });
  shell.exit(exit_code);
  // Shell::exit never returns; should a backend's do so, the process still ends.
  std::_Exit(exit_code);
}

}  // namespace petalune
