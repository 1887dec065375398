// One overlay per user: the first launch holds an exclusive flock on a file
// in the user's runtime folder for as long as it runs; a later launch finds
// the lock taken. The kernel drops the lock with the last descriptor, so a
// crash or kill -9 never leaves a stale lock behind.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "shell/result.hpp"

namespace petalune::process {

// The user's private folder for the lock (and the channel beside it):
// $XDG_RUNTIME_DIR when the variable names an absolute path to a real folder
// (not a link) that belongs to uid and is closed to others; per-test runtime
// folders keep parallel test programs apart. Otherwise, whatever the reason
// (unset, missing, not a folder, someone else's, writable by others),
// <tmp>/petalune-<uid>, made with mode 0700 when missing; since anyone may
// create names in /tmp, an error when that is not such a private folder.
Result<std::filesystem::path> lock_folder(const char* xdg_runtime_dir, unsigned uid,
                                          const std::filesystem::path& tmp = "/tmp");

// <tmp>/petalune-<uid> when it exists and is such a private folder; nothing
// is made. A copy started while the runtime folder was unusable holds its
// lock there, and a later launch that finds the runtime folder usable (other
// programs may have made it meanwhile) must still see that copy.
std::optional<std::filesystem::path> existing_fallback_folder(
    unsigned uid, const std::filesystem::path& tmp = "/tmp");

// Whether a copy holds the lock in folder. Takes nothing: the file is
// neither made nor kept.
bool lock_held_in(const std::filesystem::path& folder);

// lock_folder()/com.petalune.lock.
Result<std::filesystem::path> instance_lock_path(const char* xdg_runtime_dir, unsigned uid,
                                                 const std::filesystem::path& tmp = "/tmp");

// A held lock; the descriptor stays open (close-on-exec, so helper programs
// never hold it) until the process and any forked child end.
class InstanceLock {
 public:
  explicit InstanceLock(int fd) : fd_(fd) {}
  InstanceLock(InstanceLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  InstanceLock& operator=(InstanceLock&&) = delete;
  ~InstanceLock();

 private:
  int fd_;
};

struct AlreadyRunning {};
using LockOutcome = std::variant<InstanceLock, AlreadyRunning>;

// Takes the lock without waiting. An error when the file cannot be opened
// or locked at all (a read-only folder, say).
Result<LockOutcome> take_instance_lock(const std::filesystem::path& file);

}  // namespace petalune::process
