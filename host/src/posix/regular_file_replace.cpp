// Replaces a small file through a temporary file and a rename, so that a crash
// or a full disk never leaves a truncated file behind.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <system_error>

#include "posix/regular_file.hpp"
#include "posix/unique_fd.hpp"
#include "posix/write_all.hpp"

namespace petalune {

namespace {

namespace fs = std::filesystem;

// Enough hops for any sensible chain; the kernel's own limit is 40.
constexpr int kMaxLinkHops = 40;
constexpr int kMaxNameTries = 100;

Error system_error(std::string_view step, int error) {
  return Error{std::string(step) + ": " + std::generic_category().message(error)};
}

// The path with links at its last component followed: the file that a
// write through the path would change. A dangling link gives its target.
Result<fs::path> follow_links(fs::path path) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
      if (errno == ENOENT)
        return path;
      return system_error("cannot look at the file", errno);
    }
    if (!S_ISLNK(info.st_mode))
      return path;
    std::error_code error;
    const fs::path target = fs::read_symlink(path, error);
    if (error)
      return Error{"cannot read the link: " + error.message()};
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return system_error("cannot follow the link", ELOOP);
}

// The part of a temporary file's name that is the same for every save, so
// that leftovers can be recognised: ".settings.json.tmp-".
std::string temp_prefix(const fs::path& target) {
  // Appended piece by piece: GCC 12 at -O3 misreads `"." + std::string` as
  // an overlapping copy (-Werror=restrict).
  std::string prefix = ".";
  prefix += target.filename().string();
  prefix += ".tmp-";
  return prefix;
}

std::string random_suffix() {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // Names only need to differ from each other; O_EXCL catches the rest.
  thread_local std::mt19937_64 generator = [] {
    int on_this_stack = 0;
    std::seed_seq seed{
        static_cast<std::uint64_t>(::getpid()),
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()),
        static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&on_this_stack))};
    return std::mt19937_64(seed);
  }();
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  std::string suffix(8, ' ');
  for (char& letter : suffix)
    letter = kLetters[pick(generator)];
  return suffix;
}

// Removes temporary files that earlier saves left when the process died
// between creating and renaming them. A save holds a lock on its temporary
// file until the rename, and the system drops the lock when its process ends,
// so a file whose lock can be taken has no living writer.
void remove_stale_temps(const fs::path& folder, const std::string& prefix) {
  const UniqueFd folder_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder_fd)
    return;
  DIR* listing = ::fdopendir(::dup(folder_fd.get()));
  if (listing == nullptr)
    return;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (!name.starts_with(prefix))
      continue;
    const UniqueFd temp(
        ::openat(folder_fd.get(), entry->d_name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!temp || ::fstat(temp.get(), &info) != 0 || !S_ISREG(info.st_mode))
      continue;
    if (::flock(temp.get(), LOCK_EX | LOCK_NB) == 0)
      ::unlinkat(folder_fd.get(), entry->d_name, 0);
  }
  ::closedir(listing);
}

struct TempFile {
  UniqueFd fd;
  fs::path path;
};

// A new temporary file beside the target, created exclusively and locked.
Result<TempFile> create_temp(const fs::path& folder, const std::string& prefix, mode_t mode) {
  for (int attempt = 0; attempt < kMaxNameTries; ++attempt) {
    fs::path path = folder / (prefix + random_suffix());
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!fd) {
      if (errno == EEXIST)
        continue;
      return system_error("cannot create a temporary file", errno);
    }
    // Another save's clean-up may have seen the new file before it was
    // locked and removed it; a file that lost its name is given up.
    struct stat info {};
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || ::fstat(fd.get(), &info) != 0 ||
        info.st_nlink == 0) {
      ::unlink(path.c_str());
      continue;
    }
    return TempFile{std::move(fd), std::move(path)};
  }
  return system_error("cannot create a temporary file", EEXIST);
}

Status sync(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR)
      return system_error("cannot flush to disk", errno);
  }
  return success();
}

// Writes, flushes and renames the temporary file over the target.
Status fill_and_rename(const TempFile& temp, const fs::path& target, std::string_view content,
                       std::optional<mode_t> keep_mode) {
  // The process's file-creation mask may have taken bits off the old mode.
  if (keep_mode && ::fchmod(temp.fd.get(), *keep_mode) != 0)
    return system_error("cannot set the permissions", errno);
  if (Status written = write_all_at(temp.fd.get(), content, 0); !written)
    return written;
  if (Status synced = sync(temp.fd.get()); !synced)
    return synced;
  if (::rename(temp.path.c_str(), target.c_str()) != 0)
    return system_error("cannot replace the file", errno);
  return success();
}

// Writes content over the file itself, for a folder that takes no new names
// while the file may still be written. The file holds valid JSON whenever the
// process may die: white space may follow the value, so the new text goes
// over the old padded with spaces to the old length, and the length is cut
// last; a file that must grow is first lengthened with spaces after the old
// text (which also claims the disk space before the old text is touched).
// ftruncate never lengthens it, since the NUL bytes it adds are no JSON.
Status overwrite_in_place(const fs::path& target, std::string_view content) {
  // O_NONBLOCK: something swapped in for the file since it was looked at
  // (a FIFO) must not hang the save.
  const UniqueFd fd(::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd)
    return system_error("cannot write the file in place", errno);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
    return Error{"not a regular file"};
  const auto old_length = static_cast<std::size_t>(info.st_size);
  const auto new_length = static_cast<off_t>(content.size());
  if (content.size() > old_length) {
    const std::string room(content.size() - old_length, ' ');
    if (Status grown = write_all_at(fd.get(), room, info.st_size); !grown)
      return grown;
    if (Status written = write_all_at(fd.get(), content, 0); !written)
      return written;
  } else {
    std::string padded(content);
    padded.append(old_length - content.size(), ' ');
    if (Status written = write_all_at(fd.get(), padded, 0); !written)
      return written;
  }
  if (Status synced = sync(fd.get()); !synced)
    return synced;
  if (new_length < info.st_size) {
    if (::ftruncate(fd.get(), new_length) != 0)
      return system_error("cannot cut the file to its new length", errno);
    return sync(fd.get());
  }
  return success();
}

// Makes the rename itself survive a power cut. Some file systems cannot flush
// a folder; the new content is in place either way, so the result is dropped.
void sync_folder(const fs::path& folder) {
  const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd)
    ignore(sync(fd.get()));
}

}  // namespace

Result<Replacement> replace_regular_file(const std::filesystem::path& path,
                                         std::string_view content) {
  Result<fs::path> target = follow_links(path);
  if (!target)
    return target.error();
  const fs::path folder = target->has_parent_path() ? target->parent_path() : fs::path(".");

  // The new file keeps the old one's permission bits; a first file gets the
  // usual 0666 less the file-creation mask, as any newly written file would.
  std::optional<mode_t> keep_mode;
  struct stat info {};
  if (::lstat(target->c_str(), &info) == 0) {
    // Nothing is opened at the path itself, so a FIFO there cannot block
    // the save; it is not replaced either, since it is not ours to remove.
    if (!S_ISREG(info.st_mode))
      return Error{"not a regular file"};
    // A rename needs only the folder's permission; a file its owner made
    // read-only stays unchanged, as it would for a write in place.
    if (::faccessat(AT_FDCWD, target->c_str(), W_OK, AT_EACCESS) != 0)
      return system_error("cannot write the file", errno);
    keep_mode = info.st_mode & 07777;
  } else if (errno != ENOENT) {
    return system_error("cannot look at the file", errno);
  }

  // A folder the user may not write (made read-only to pin the file's
  // place, say) takes no temporary file and no rename; a file there that
  // may still be written is written as before there was an atomic replace.
  if (keep_mode && ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0 &&
      errno == EACCES) {
    if (Status written = overwrite_in_place(*target, content); !written)
      return written.error();
    return Replacement::in_place;
  }

  const std::string prefix = temp_prefix(*target);
  remove_stale_temps(folder, prefix);
  Result<TempFile> temp = create_temp(folder, prefix, keep_mode.value_or(0666));
  if (!temp)
    return temp.error();
  if (Status replaced = fill_and_rename(*temp, *target, content, keep_mode); !replaced) {
    ::unlink(temp->path.c_str());
    return replaced.error();
  }
  sync_folder(folder);
  return Replacement::atomic;
}

}  // namespace petalune
