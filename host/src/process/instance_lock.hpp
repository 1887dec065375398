// One overlay per user: the first launch holds an exclusive flock on a file
// in a private folder of the user's for as long as it runs; a later launch
// finds the lock taken. The kernel drops the lock with the last descriptor,
// so a crash or kill -9 never leaves a stale lock behind.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "shell/result.hpp"

namespace petalune::process {

// The folders that may hold the lock (and the action socket beside it), as
// this launch's environment names them. A folder is used only when it is a
// real folder (not a link), belongs to uid and is closed to others: anyone
// who could write it could take or plant the lock and the socket.
struct LockPlaces {
  unsigned uid = 0;
  // $XDG_RUNTIME_DIR (on macOS the per-user temporary folder the system
  // names); empty when unset. Per-test runtime folders keep parallel test
  // programs apart.
  std::string runtime;
  // Where the login manager makes the runtime folder (/run/user/<uid>), for a
  // launch that lost the variable (su, sudo, cron) to find the copy of the
  // desktop session; empty where there is no such place.
  std::filesystem::path standard_runtime;
  // A folder of the program's in the user's own cache folder, made when
  // missing; empty when the environment names no home.
  std::filesystem::path home_cache;
  // The temporary folder, where anyone may create names; <tmp>/petalune-<uid>
  // is made when missing and is the last resort.
  std::filesystem::path tmp = "/tmp";
};

// The places of this process's environment: runtime as given ($XDG_RUNTIME_DIR,
// or on macOS the system's per-user temporary folder), the home cache from
// XDG_CACHE_HOME or HOME, the temporary folder from TMPDIR.
LockPlaces lock_places(unsigned uid, std::string runtime);

// Every folder of the user's where a running copy may hold its lock and its
// socket, whatever this launch's own environment would choose: each place
// that exists and is private. Makes nothing.
std::vector<std::filesystem::path> folders_to_look_in(const LockPlaces& places);

// Whether a copy holds the lock in folder. Takes nothing: the file is
// neither made nor kept.
bool lock_held_in(const std::filesystem::path& folder);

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

// Takes the lock file in folder without waiting. An error when the file
// cannot be opened or locked at all (a read-only folder, say).
Result<LockOutcome> take_instance_lock(const std::filesystem::path& folder);

// The lock, held, and the folder that holds it.
struct HeldLock {
  InstanceLock lock;
  std::filesystem::path folder;
};
// No folder could hold the lock; why, for each one tried.
struct NoLockPlace {
  std::string why;
};
using Claim = std::variant<HeldLock, AlreadyRunning, NoLockPlace>;

// Takes the lock in the first folder that can hold it, tried in this order:
// the runtime folder when the variable names one (else the standard one),
// the home cache, the temporary folder (the last two made when missing). AlreadyRunning
// when a copy holds it there or in any other folder to look in, also when no
// folder can hold this launch's own lock.
Claim claim_single_copy(const LockPlaces& places);

}  // namespace petalune::process
