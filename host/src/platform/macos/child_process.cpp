#include "child_process.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

extern char** environ;

namespace petalune::macos {
namespace {

void reap_when_done(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) == -1 && errno == EINTR) {
  }
}

}  // namespace

Status spawn_detached(const std::vector<std::string>& argv) {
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

  pid_t child = 0;
  const int failed = posix_spawnp(&child, args.front(), nullptr, nullptr, args.data(), environ);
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

}  // namespace petalune::macos
