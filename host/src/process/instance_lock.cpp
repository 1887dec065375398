#include "process/instance_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace petalune::process {

namespace {

namespace fs = std::filesystem;

constexpr const char* kLockFileName = "com.petalune.lock";
constexpr const char* kProgramFolder = "com.petalune";

Error system_error(const std::string& what) {
  return Error{what + ": " + std::strerror(errno)};
}

// A folder fit to hold the lock: a real folder (lstat: a link planted by
// someone else must not lead us elsewhere), ours, and closed to others, who
// could otherwise take or plant the lock file and keep the program from
// starting. An error says which of these fails.
Status check_private_folder(const fs::path& folder, unsigned uid) {
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0)
    return system_error("cannot use " + folder.string());
  if (!S_ISDIR(info.st_mode))
    return Error{folder.string() + " is not a folder"};
  if (info.st_uid != uid)
    return Error{folder.string() + " belongs to another user"};
  if ((info.st_mode & 077) != 0)
    return Error{folder.string() + " is open to other users"};
  return success();
}

// The folder itself, not what a final link in it would lead to: lstat
// follows a link named with a trailing slash. (macOS names its per-user
// temporary folder with one.)
fs::path without_trailing_slashes(std::string path) {
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  return path;
}

// An absolute path from the environment; empty for anything else, which
// the XDG rules say to ignore.
fs::path absolute_from(const char* value) {
  if (value == nullptr || value[0] != '/')
    return {};
  return without_trailing_slashes(value);
}

struct Place {
  fs::path folder;
  // Ours to make: the runtime folders are made by the login manager.
  bool made_when_missing;
};

std::vector<Place> holding_order(const LockPlaces& places) {
  std::vector<Place> order;
  const fs::path runtime = absolute_from(places.runtime.c_str());
  if (!runtime.empty())
    order.push_back({runtime, false});
  else if (!places.standard_runtime.empty())
    order.push_back({places.standard_runtime, false});
  if (!places.home_cache.empty())
    order.push_back({places.home_cache, true});
  order.push_back({places.tmp / ("petalune-" + std::to_string(places.uid)), true});
  return order;
}

// Makes the folder, private to the user, when it is ours to make and
// missing; then checks it, whatever it was.
Status prepare(const Place& place, unsigned uid) {
  if (place.made_when_missing) {
    // The cache folder too, 0700 as the XDG rules ask; never the home
    // folder or anything further up.
    ::mkdir(place.folder.parent_path().c_str(), 0700);
    if (::mkdir(place.folder.c_str(), 0700) != 0 && errno != EEXIST)
      return system_error("cannot create " + place.folder.string());
  }
  return check_private_folder(place.folder, uid);
}

// The same folder, however it was named.
bool same_folder(const fs::path& a, const fs::path& b) {
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool held_elsewhere(const LockPlaces& places, const std::optional<fs::path>& own) {
  for (const fs::path& folder : folders_to_look_in(places)) {
    if (own && same_folder(folder, *own))
      continue;
    if (lock_held_in(folder))
      return true;
  }
  return false;
}

}  // namespace

LockPlaces lock_places(unsigned uid, std::string runtime) {
  LockPlaces places;
  places.uid = uid;
  places.runtime = std::move(runtime);
#if defined(__APPLE__)
  // The runtime folder is always there; a home folder's caches come next.
  if (const fs::path home = absolute_from(std::getenv("HOME")); !home.empty())
    places.home_cache = home / "Library" / "Caches" / kProgramFolder;
#else
  places.standard_runtime = fs::path("/run/user") / std::to_string(uid);
  if (const fs::path cache = absolute_from(std::getenv("XDG_CACHE_HOME")); !cache.empty())
    places.home_cache = cache / kProgramFolder;
  else if (const fs::path home = absolute_from(std::getenv("HOME")); !home.empty())
    places.home_cache = home / ".cache" / kProgramFolder;
#endif
  if (const fs::path tmp = absolute_from(std::getenv("TMPDIR")); !tmp.empty())
    places.tmp = tmp;
  return places;
}

std::vector<fs::path> folders_to_look_in(const LockPlaces& places) {
  std::vector<fs::path> candidates;
  if (const fs::path runtime = absolute_from(places.runtime.c_str()); !runtime.empty())
    candidates.push_back(runtime);
  if (!places.standard_runtime.empty())
    candidates.push_back(places.standard_runtime);
  if (!places.home_cache.empty())
    candidates.push_back(places.home_cache);
  candidates.push_back(places.tmp / ("petalune-" + std::to_string(places.uid)));

  std::vector<fs::path> folders;
  for (const fs::path& candidate : candidates) {
    if (!check_private_folder(candidate, places.uid))
      continue;
    bool seen = false;
    for (const fs::path& folder : folders)
      seen = seen || same_folder(folder, candidate);
    if (!seen)
      folders.push_back(candidate);
  }
  return folders;
}

bool lock_held_in(const fs::path& folder) {
  const int fd =
      ::open((folder / kLockFileName).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0)
    return false;
  // A shared lock conflicts only with the holder's exclusive one.
  const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0)
    ::close(fd_);
}

Result<LockOutcome> take_instance_lock(const fs::path& folder) {
  const fs::path file = folder / kLockFileName;
  // O_NOFOLLOW: the lock is a plain file of ours, never a link to elsewhere;
  // O_NONBLOCK: a FIFO planted there must not hang the start.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0)
    return system_error("cannot open " + file.string());
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
    return LockOutcome{InstanceLock(fd)};
  const int failure = errno;
  ::close(fd);
  if (failure == EWOULDBLOCK)
    return LockOutcome{AlreadyRunning{}};
  errno = failure;
  return system_error("cannot lock " + file.string());
}

Claim claim_single_copy(const LockPlaces& places) {
  std::string why;
  for (const Place& place : holding_order(places)) {
    Result<LockOutcome> outcome = [&]() -> Result<LockOutcome> {
      if (Status ready = prepare(place, places.uid); !ready)
        return ready.error();
      return take_instance_lock(place.folder);
    }();
    if (!outcome) {
      why += (why.empty() ? "" : "; ") + outcome.error().message;
      continue;
    }
    if (std::holds_alternative<AlreadyRunning>(*outcome))
      return AlreadyRunning{};
    // A copy started with another environment (no runtime folder then, or
    // one now gone from the variable) holds its lock in another folder.
    if (held_elsewhere(places, place.folder))
      return AlreadyRunning{};
    return HeldLock{std::get<InstanceLock>(std::move(*outcome)), place.folder};
  }
  if (held_elsewhere(places, std::nullopt))
    return AlreadyRunning{};
  return NoLockPlace{why};
}

}  // namespace petalune::process
