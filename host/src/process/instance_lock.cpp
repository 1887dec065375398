#include "process/instance_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace petalune::process {

namespace {

constexpr const char* kLockFileName = "com.petalune.lock";

Error system_error(const std::string& what) {
  return Error{what + ": " + std::strerror(errno)};
}

// A folder fit to hold the lock: a real folder (lstat: a link planted by
// someone else must not lead us elsewhere), ours, and closed to others, who
// could otherwise take or plant the lock file and keep the program from
// starting. An error says which of these fails.
Status check_private_folder(const std::filesystem::path& folder, unsigned uid) {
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

std::filesystem::path fallback_path(const std::filesystem::path& tmp, unsigned uid) {
  return tmp / ("petalune-" + std::to_string(uid));
}

Result<std::filesystem::path> private_fallback_folder(const std::filesystem::path& tmp,
                                                      unsigned uid) {
  const std::filesystem::path folder = fallback_path(tmp, uid);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return system_error("cannot create " + folder.string());
  if (Status usable = check_private_folder(folder, uid); !usable)
    return Error{usable.error().message + ", so it cannot hold the lock"};
  return folder;
}

// The folder itself, not what a final link in it would lead to: lstat
// follows a link named with a trailing slash. (macOS names its per-user
// temporary folder with one.)
std::string without_trailing_slashes(std::string path) {
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  return path;
}

}  // namespace

Result<std::filesystem::path> lock_folder(const char* xdg_runtime_dir, unsigned uid,
                                          const std::filesystem::path& tmp) {
  // A runtime folder that is missing (other libraries would create it later,
  // and a second launch would then look there), or that others could write,
  // is passed over for the private fallback, so every launch looks in the
  // same safe place.
  if (xdg_runtime_dir != nullptr && xdg_runtime_dir[0] == '/') {
    const std::filesystem::path runtime = without_trailing_slashes(xdg_runtime_dir);
    if (check_private_folder(runtime, uid))
      return runtime;
  }
  return private_fallback_folder(tmp, uid);
}

std::optional<std::filesystem::path> existing_fallback_folder(unsigned uid,
                                                              const std::filesystem::path& tmp) {
  const std::filesystem::path folder = fallback_path(tmp, uid);
  if (!check_private_folder(folder, uid))
    return std::nullopt;
  return folder;
}

bool lock_held_in(const std::filesystem::path& folder) {
  const int fd =
      ::open((folder / kLockFileName).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0)
    return false;
  // A shared lock conflicts only with the holder's exclusive one.
  const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

Result<std::filesystem::path> instance_lock_path(const char* xdg_runtime_dir, unsigned uid,
                                                 const std::filesystem::path& tmp) {
  Result<std::filesystem::path> folder = lock_folder(xdg_runtime_dir, uid, tmp);
  if (!folder)
    return folder.error();
  return *folder / kLockFileName;
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0)
    ::close(fd_);
}

Result<LockOutcome> take_instance_lock(const std::filesystem::path& file) {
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

}  // namespace petalune::process
