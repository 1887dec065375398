#include "posix/child_process.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

extern char** environ;

namespace petalune {
namespace {

void reap_when_done(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) == -1 && errno == EINTR) {
  }
}

// posix_spawn's file actions, released on every way out.
class FileActions {
 public:
  FileActions() { valid_ = posix_spawn_file_actions_init(&actions_) == 0; }
  ~FileActions() {
    if (valid_)
      posix_spawn_file_actions_destroy(&actions_);
  }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;

  // Standard input from /dev/null: a helper never competes for our terminal.
  // On glibc, every descriptor above standard error is closed too, so a
  // long-lived helper (a browser that xdg-open starts) holds none of ours
  // even where a library opened one without close-on-exec.
  int prepare() {
    if (!valid_)
      return ENOMEM;
    if (const int failed =
            posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0))
      return failed;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    return posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);
#else
    return 0;
#endif
  }
  const posix_spawn_file_actions_t* get() const {
    return &actions_;
  }

 private:
  posix_spawn_file_actions_t actions_{};
  bool valid_ = false;
};

}  // namespace

Status start_child_process(const std::vector<std::string>& argv) {
  if (argv.empty() || argv.front().empty()) {
    return Error{"no program to start"};
  }
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) {
    // The program would see the argument cut short at the NUL byte.
    if (arg.find('\0') != std::string::npos) {
      return Error{"an argument for " + argv.front() + " holds a NUL byte"};
    }
    args.push_back(const_cast<char*>(arg.c_str()));
  }
  args.push_back(nullptr);

  FileActions actions;
  if (const int failed = actions.prepare(); failed != 0) {
    return Error{"cannot start " + argv.front() + ": " + std::strerror(failed)};
  }
  pid_t child = 0;
  const int failed =
      posix_spawnp(&child, args.front(), actions.get(), nullptr, args.data(), environ);
  if (failed != 0) {
    return Error{"cannot start " + argv.front() + ": " + std::strerror(failed)};
  }
  try {
    std::thread(reap_when_done, child).detach();
  } catch (const std::system_error&) {
    // The child runs all the same; without a thread to wait for it, it stays
    // a zombie until this process ends, which costs one process-table slot.
  }
  return success();
}

}  // namespace petalune
