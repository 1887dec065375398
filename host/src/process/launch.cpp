#include "process/launch.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "process/instance_lock.hpp"
#include "process/supervisor.hpp"

extern char** environ;

namespace petalune::process {

namespace {

// Set by the parent for the overlay process alone, which removes it at once.
constexpr std::string_view kReportFdVariable = "PETALUNE_OVERLAY_REPORT_FD";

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

// The overlay process's environment: the parent's, plus where to report.
std::vector<std::string> overlay_environment() {
  std::vector<std::string> variables;
  const std::string prefix = std::string(kReportFdVariable) + "=";
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!std::string_view(*entry).starts_with(prefix))
      variables.emplace_back(*entry);
  }
  variables.push_back(prefix + std::to_string(kChildReportFd));
  return variables;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (std::string& text : texts)
    result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

// A fresh image, not a copy of the parent: the parent's libraries run
// threads of their own from load time on, and a forked copy would inherit
// their state without the threads.
const char* own_executable(char** argv) {
#if defined(__linux__)
  (void)argv;
  return "/proc/self/exe";
#else
  return argv[0];
#endif
}

}  // namespace

void launch(char** argv, const std::function<void()>& program) {
  if (const char* value = std::getenv(std::string(kReportFdVariable).c_str())) {
    const int report_fd = std::atoi(value);
    ::unsetenv(std::string(kReportFdVariable).c_str());
    if (report_fd > 2)
      become_supervised_child(report_fd);
    program();
    std::_Exit(0);
  }

  // Held until the parent ends.
  const std::optional<InstanceLock> lock = lock_or_end();
  // Made before any fork: between fork and exec the child may not allocate.
  static std::vector<std::string> environment = overlay_environment();
  static std::vector<char*> envp = pointers(environment);
  const char* executable = own_executable(argv);
  supervise([argv, executable](int) {
    ::execve(executable, argv, envp.data());
    // Only async-signal-safe calls here: a plain write, then the exit.
    constexpr char kReport[] = "Petalune: cannot start the overlay process\n";
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, kReport, sizeof kReport - 1);
    ::_exit(127);
  });
}

}  // namespace petalune::process
