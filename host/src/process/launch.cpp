#include "process/launch.hpp"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "process/action_channel.hpp"
#include "process/command_line.hpp"
#include "process/instance_lock.hpp"
#include "process/supervisor.hpp"

extern char** environ;

namespace petalune::process {

namespace {

// Set by the parent for the overlay process alone, which removes them at once.
constexpr std::string_view kReportFdVariable = "PETALUNE_OVERLAY_REPORT_FD";
constexpr std::string_view kActionFdVariable = "PETALUNE_OVERLAY_ACTION_FD";
constexpr std::string_view kPrivateFolderVariable = "PETALUNE_OVERLAY_PRIVATE_FOLDER";

// Where the overlay process finds the action socket: a fixed number, right
// after the report line's, so it can be named before the fork.
constexpr int kChildActionFd = kChildReportFd + 1;
// The parent keeps its copy above the numbers the child's are moved to.
constexpr int kParentFdFloor = 10;

// Long enough for an overlay process that is being restarted after a crash
// (up to 8 s of pause, then its start) to pick the action up from the queue.
constexpr std::chrono::seconds kActionAnswerTimeout{30};

void report(const char* what, const Error& error) {
  std::fprintf(stderr, "Petalune: %s: %s\n", what, error.message.c_str());
}

// The user's own folder for the lock, before lock_folder checks that it is
// one (ours, closed to others, not a link): $XDG_RUNTIME_DIR on Linux. On
// macOS the per-user temporary folder that $TMPDIR normally names, asked of
// the system so that a start from Finder and one from a shell with another
// TMPDIR look in the same place. Empty when there is none.
std::string user_runtime_folder() {
#if defined(__APPLE__)
  char path[PATH_MAX];
  const std::size_t length = ::confstr(_CS_DARWIN_USER_TEMP_DIR, path, sizeof path);
  if (length == 0 || length > sizeof path)
    return {};
  return path;
#else
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return runtime != nullptr ? runtime : "";
#endif
}

LockPlaces places() {
  return lock_places(::getuid(), user_runtime_folder());
}

[[noreturn]] void say_already_running() {
  std::fputs("Petalune is already running\n", stderr);
  std::fflush(stderr);
  ::_exit(0);
}

// The lock, and the folder that holds it; nullopt when no folder can hold
// it, which costs the one-copy guarantee, not the program: it runs on, as it
// did before there was a lock.
std::optional<HeldLock> lock_or_end() {
  Claim claim = claim_single_copy(places());
  if (std::holds_alternative<AlreadyRunning>(claim))
    say_already_running();
  if (const auto* none = std::get_if<NoLockPlace>(&claim)) {
    report("cannot check for another running copy", Error{none->why});
    return std::nullopt;
  }
  return std::get<HeldLock>(std::move(claim));
}

// The action socket, for the holder of the lock; -1 when it cannot be made,
// which costs the launcher's actions and nothing else.
int listen_or_report(const std::filesystem::path& folder) {
  Result<UniqueFd> listener = listen_for_actions(folder / kActionSocketName);
  if (!listener) {
    report("launcher actions cannot reach this copy", listener.error());
    return -1;
  }
  const int high = ::fcntl(listener->get(), F_DUPFD_CLOEXEC, kParentFdFloor);
  return high;
}

// The running copy is the one that holds the lock; its socket is how to
// reach it. A copy that holds the lock but cannot be reached is said to be
// so, never taken for one that is not running.
[[noreturn]] void hand_over_action(const std::string& name) {
  for (const std::filesystem::path& folder : folders_to_look_in(places())) {
    if (!lock_held_in(folder))
      continue;
    Status delivered = send_action(folder / kActionSocketName, name, kActionAnswerTimeout);
    if (!delivered) {
      std::fprintf(stderr, "Petalune is running but not reachable: %s\n",
                   delivered.error().message.c_str());
      std::fflush(stderr);
      ::_exit(1);
    }
    ::_exit(0);
  }
  if (name != kQuitId) {
    // Nothing is started for an action: pausing or showing the night
    // background of a program that is not there means nothing.
    std::fputs("Petalune is not running\n", stderr);
    ::_exit(1);
  }
  // Quit with nothing to quit: the wish is already true.
  ::_exit(0);
}

// The overlay process's environment: the parent's, plus where to report
// and, when there are, where the action socket and the private folder are.
std::vector<std::string> overlay_environment(bool with_actions,
                                             const std::optional<HeldLock>& lock) {
  const std::string report_prefix = std::string(kReportFdVariable) + "=";
  const std::string action_prefix = std::string(kActionFdVariable) + "=";
  const std::string folder_prefix = std::string(kPrivateFolderVariable) + "=";
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view variable(*entry);
    if (!variable.starts_with(report_prefix) && !variable.starts_with(action_prefix) &&
        !variable.starts_with(folder_prefix))
      variables.emplace_back(*entry);
  }
  variables.push_back(report_prefix + std::to_string(kChildReportFd));
  if (with_actions)
    variables.push_back(action_prefix + std::to_string(kChildActionFd));
  if (lock)
    variables.push_back(folder_prefix + lock->folder.string());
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

// A descriptor the parent named in the environment, taken out of it at once
// and kept from the programs the overlay starts; -1 when absent.
int take_inherited_fd(std::string_view variable) {
  const std::string name(variable);
  const char* value = std::getenv(name.c_str());
  if (value == nullptr)
    return -1;
  const int fd = std::atoi(value);
  ::unsetenv(name.c_str());
  if (fd <= 2)
    return -1;
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  return fd;
}

// Where the program takes the actions that later launches send: the action
// socket's listener, or nothing when there is none.
ActionSource actions_from(int action_fd) {
  if (action_fd < 0)
    return {};
  return [action_fd](RunMenuCommand run_command) {
    serve_actions(UniqueFd(action_fd), ::getuid(), std::move(run_command));
  };
}

// The private folder the parent named, taken out of the environment so that
// the programs the overlay starts do not see it.
std::optional<std::filesystem::path> take_private_folder() {
  const std::string name(kPrivateFolderVariable);
  const char* value = std::getenv(name.c_str());
  std::optional<std::filesystem::path> folder;
  if (value != nullptr && value[0] == '/')
    folder = value;
  ::unsetenv(name.c_str());
  return folder;
}

[[noreturn]] void run_overlay(const Program& program, int report_fd) {
  if (report_fd >= 0)
    become_supervised_child(report_fd);
  const ThisCopy copy{actions_from(take_inherited_fd(kActionFdVariable)), take_private_folder()};
  program(copy);
  std::_Exit(0);
}

}  // namespace

void launch(int argc, char** argv, const Program& program, Supervision supervision) {
  if (std::getenv(std::string(kReportFdVariable).c_str()) != nullptr)
    run_overlay(program, take_inherited_fd(kReportFdVariable));

  Result<LaunchRequest> request = parse_command_line(argc, argv);
  if (!request) {
    std::fprintf(stderr, "petalune: %s\n%s\n", request.error().message.c_str(),
                 usage_line().c_str());
    std::fflush(stderr);
    ::_exit(2);
  }
  if (std::holds_alternative<ShowUsage>(*request)) {
    std::printf("%s\n", usage_line().c_str());
    std::fflush(stdout);
    ::_exit(0);
  }
  if (const auto* action = std::get_if<SendAction>(&*request))
    hand_over_action(action->name);

  // Held until the parent ends, as is the action socket.
  const std::optional<HeldLock> lock = lock_or_end();
  const int action_fd = lock ? listen_or_report(lock->folder) : -1;
  if (supervision == Supervision::none) {
    // The lock and the listener stay with this process, which runs the
    // program itself until it ends.
    const ThisCopy copy{actions_from(action_fd), lock ? std::optional(lock->folder) : std::nullopt};
    program(copy);
    std::_Exit(0);
  }

  // Made before any fork: between fork and exec the child may not allocate.
  static std::vector<std::string> environment = overlay_environment(action_fd >= 0, lock);
  static std::vector<char*> envp = pointers(environment);
  const char* executable = own_executable(argv);
  supervise([argv, executable, action_fd](int) {
    // dup2 leaves the copy open across the exec; the parent's own stays
    // close-on-exec. Only async-signal-safe calls here.
    if (action_fd >= 0 && ::dup2(action_fd, kChildActionFd) < 0)
      ::_exit(127);
    ::execve(executable, argv, envp.data());
    // A plain write, then the exit.
    constexpr char kReport[] = "Petalune: cannot start the overlay process\n";
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, kReport, sizeof kReport - 1);
    ::_exit(127);
  });
}

}  // namespace petalune::process
