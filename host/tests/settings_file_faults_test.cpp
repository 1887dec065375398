// settings.json when the disk misbehaves: things other than a regular file at
// the path, huge files, links, a folder that cannot be written, a full disk
// and leftovers of a crashed save. All of them real, in a temporary folder.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/fsuid.h>
#endif

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <set>
#include <string>
#include <thread>

#include "core/settings.hpp"
#include "posix/regular_file.hpp"
#include "settings_printing.hpp"
#include "support/captured_stderr.hpp"
#include "support/temp_folder.hpp"

namespace petalune {
namespace {

namespace fs = std::filesystem;
using testing::CapturedStderr;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using testing::read_file;
using testing::TempFolder;
using testing::write_file;

const AppSettings kStored{true, "spark", "quiet"};
const AppSettings kChanged{false, "magic", "play"};

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// Runs work on a thread and fails the test if it has not finished after a
// generous while (a hang guard, not a timing). Then the FIFO is opened and closed at both ends
// until the work ends: that frees an open() stuck on it, and a read() after it sees the end of the
// data, so the test ends with a failure instead of hanging.
void expect_finishes_without_waiting_on(const fs::path& fifo, const std::function<void()>& work) {
  std::packaged_task<void()> task(work);
  std::future<void> done = task.get_future();
  std::thread thread(std::move(task));
  const bool finished = done.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  // A writer freed this way must not die of writing into the closed FIFO.
  auto* previous_handler = std::signal(SIGPIPE, SIG_IGN);
  while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
    ::close(::open(fifo.c_str(), O_RDWR | O_NONBLOCK));
  thread.join();
  std::signal(SIGPIPE, previous_handler);
  EXPECT_TRUE(finished) << "blocked on the FIFO at " << fifo;
}

TEST(SettingsFileFaults, AFifoAtThePathNeitherBlocksNorIsReplaced) {
  TempFolder folder;
  const fs::path path = folder.path() / "settings.json";
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);

  AppSettings loaded = kStored;
  expect_finishes_without_waiting_on(path, [&] { loaded = load_settings(path); });
  EXPECT_EQ(loaded, AppSettings{});

  CapturedStderr error;
  expect_finishes_without_waiting_on(path, [&] { save_settings(path, kChanged); });
  EXPECT_EQ(error.text(),
            "petalune: cannot save settings to " + path.string() + ": not a regular file\n");
  // Someone made that FIFO; it stays, and no temporary file is left beside it.
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(path)));
  EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"settings.json"});
}

TEST(SettingsFileFaults, AFolderAtThePathGivesTheDefaultsAndIsLeftAlone) {
  TempFolder folder;
  const fs::path path = folder.path() / "settings.json";
  fs::create_directory(path);

  EXPECT_EQ(load_settings(path), AppSettings{});
  CapturedStderr error;
  save_settings(path, kChanged);
  EXPECT_THAT(error.text(), HasSubstr("cannot save settings to " + path.string()));
  EXPECT_TRUE(fs::is_directory(path));
  EXPECT_TRUE(fs::is_empty(path));
  EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"settings.json"});
}

// Bytes this process has read through read() so far (Linux only).
std::optional<long long> bytes_read_so_far() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value) {
    if (key == "rchar:")
      return value;
  }
  return std::nullopt;
}

TEST(SettingsFileFaults, AHugeFileGivesTheDefaultsWithoutBeingRead) {
  TempFolder folder;
  const fs::path path = folder.path() / "settings.json";
  // Valid JSON the reader would accept, made huge by trailing white space:
  // only the length refuses it.
  write_file(path, format_settings(kStored) + std::string(1 << 20, ' '));
  EXPECT_EQ(parse_settings(*read_file(path)), kStored);
  EXPECT_EQ(load_settings(path), AppSettings{});

  // 100 MB (sparse, so the disk is spared): refused from its size alone.
  fs::resize_file(path, 100'000'000);
  const std::optional<long long> before = bytes_read_so_far();
  EXPECT_EQ(load_settings(path), AppSettings{});
  const std::optional<long long> after = bytes_read_so_far();
  if (before && after) {
    EXPECT_LT(*after - *before, 1 << 20) << "the huge file was read";
  }
}

TEST(SettingsFileFaults, ReadingStopsAtTheLimitAndTakesOnlyRegularFiles) {
  TempFolder folder;
  const fs::path file = folder.path() / "eight";
  write_file(file, "12345678");
  const fs::path fifo = folder.path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const fs::path link = folder.path() / "link";
  fs::create_symlink("eight", link);

  struct Case {
    const char* what;
    fs::path path;
    std::size_t limit;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"exactly at the limit", file, 8, "12345678"},
      {"one byte over the limit", file, 7, std::nullopt},
      {"through a link", link, 8, "12345678"},
      {"a FIFO", fifo, 8, std::nullopt},
      {"a folder", folder.path(), 8, std::nullopt},
      {"nothing there", folder.path() / "missing", 8, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(read_small_regular_file(c.path, c.limit), c.expected) << c.what;
}

TEST(SettingsFileFaults, AFileWhereTheFolderShouldBeIsReportedAndKept) {
  TempFolder folder;
  const fs::path blocker = folder.path() / "com.petalune";
  write_file(blocker, "keep");

  CapturedStderr error;
  save_settings(blocker / "settings.json", kChanged);
  EXPECT_THAT(error.text(),
              MatchesRegex("petalune: cannot save settings to .*/com.petalune/settings.json: "
                           "cannot create the folder: .*\n"));
  EXPECT_EQ(read_file(blocker), "keep");
}

// Runs work with the file permissions of an ordinary user. The tests run as
// root, for whom permission bits stop nothing, so root drops its file
// privileges on a thread of its own (Linux keeps them per thread).
// Gives false when that cannot be done here.
bool as_unprivileged_user(const std::function<void()>& work) {
  if (::geteuid() != 0) {
    work();
    return true;
  }
#ifdef __linux__
  std::thread thread([&] {
    ::setfsgid(65534);
    ::setfsuid(65534);
    work();
  });
  thread.join();
  return true;
#else
  return false;
#endif
}

// A folder made read-only around a file the user may still write: the file
// was written in place before saves went through a temporary file, and the
// user's choice must still be kept there.
TEST(SettingsFileFaults, AFolderThatCannotBeWrittenGetsItsFileWrittenInPlace) {
  TempFolder root;
  const fs::path folder = root.path() / "com.petalune";
  const fs::path path = folder / "settings.json";
  // Longer than the new text, so a write without cutting would leave a tail.
  write_file(path, format_settings(kStored) + "\n\n\n\n\n\n\n\n");
  fs::permissions(root.path(),
                  fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  // The file itself may be written by anyone: only the folder stands in the way.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::group_write | fs::perms::others_read |
                            fs::perms::others_write);
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);

  CapturedStderr error;
  AppSettings loaded;
  if (!as_unprivileged_user([&] {
        loaded = load_settings(path);
        save_settings(path, kChanged);
        loaded = load_settings(path);
      }))
    GTEST_SKIP() << "root cannot be kept out of a folder here";
  EXPECT_EQ(loaded, kChanged) << "the choice comes back at the next start";
  EXPECT_EQ(error.text(), "petalune: saved settings to " + path.string() +
                              " in place: its folder cannot be written, so a crash while saving "
                              "could damage the file\n");
  EXPECT_EQ(read_file(path), format_settings(kChanged));
  EXPECT_EQ(names_in(folder), std::set<std::string>{"settings.json"});
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, not a new one";
  EXPECT_EQ(after.st_mode & 0777, 0666u) << "its permissions are kept";

  // Without a file to write over, nothing can be saved there: said so, and
  // nothing is made.
  const fs::path empty_folder = root.path() / "empty";
  fs::create_directory(empty_folder);
  fs::permissions(empty_folder, fs::perms::owner_read | fs::perms::owner_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
  const fs::path missing = empty_folder / "settings.json";
  CapturedStderr refused;
  ASSERT_TRUE(as_unprivileged_user([&] { save_settings(missing, kChanged); }));
  EXPECT_EQ(refused.text(), "petalune: cannot save settings to " + missing.string() +
                                ": cannot create a temporary file: Permission denied\n");
  EXPECT_TRUE(fs::is_empty(empty_folder));

  // A file the user may not read loads as the defaults, without a word.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  CapturedStderr quiet;
  ASSERT_TRUE(as_unprivileged_user([&] { loaded = load_settings(path); }));
  EXPECT_EQ(loaded, AppSettings{});
  EXPECT_EQ(quiet.text(), "");
}

TEST(SettingsFileFaults, AReadOnlyFileInAWritableFolderIsNotReplaced) {
  TempFolder root;
  const fs::path path = root.path() / "settings.json";
  write_file(path, format_settings(kStored));
  fs::permissions(root.path(), fs::perms::all);
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  CapturedStderr error;
  if (!as_unprivileged_user([&] { save_settings(path, kChanged); }))
    GTEST_SKIP() << "root cannot be kept from writing here";
  EXPECT_EQ(error.text(), "petalune: cannot save settings to " + path.string() +
                              ": cannot write the file: Permission denied\n");
  EXPECT_EQ(read_file(path), format_settings(kStored));
  EXPECT_EQ(names_in(root.path()), std::set<std::string>{"settings.json"});
}

// A disk that fills up part-way through the write, made with the file-size
// limit, which holds for root as well: the first write is cut short, the
// next one fails.
TEST(SettingsFileFaults, ADiskFullMidWriteKeepsTheOldFileWhole) {
  TempFolder folder;
  const fs::path path = folder.path() / "settings.json";
  write_file(path, format_settings(kStored));

  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 16;
  auto* previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  CapturedStderr error;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  save_settings(path, kChanged);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous_handler);

  EXPECT_EQ(error.text(), "petalune: cannot save settings to " + path.string() +
                              ": cannot write: File too large\n");
  EXPECT_EQ(read_file(path), format_settings(kStored));
  EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"settings.json"});

  // Once there is room again the next save goes through.
  save_settings(path, kChanged);
  EXPECT_EQ(load_settings(path), kChanged);
}

TEST(SettingsFileFaults, SavesGoThroughALinkToItsTarget) {
  TempFolder folder;
  const fs::path dotfiles = folder.path() / "dotfiles";
  fs::create_directories(dotfiles);
  const fs::path config = folder.path() / "com.petalune";
  fs::create_directories(config);
  const fs::path path = config / "settings.json";

  // A user who keeps the file elsewhere and links to it keeps the link.
  write_file(dotfiles / "petalune.json", format_settings(kStored));
  fs::create_symlink("../dotfiles/petalune.json", path);
  EXPECT_EQ(load_settings(path), kStored);
  save_settings(path, kChanged);
  EXPECT_TRUE(fs::is_symlink(path));
  EXPECT_EQ(read_file(dotfiles / "petalune.json"), format_settings(kChanged));
  EXPECT_EQ(names_in(dotfiles), std::set<std::string>{"petalune.json"});

  // A link to a file not made yet: the first save makes it.
  fs::remove(dotfiles / "petalune.json");
  EXPECT_EQ(load_settings(path), AppSettings{});
  save_settings(path, kStored);
  EXPECT_TRUE(fs::is_symlink(path));
  EXPECT_EQ(read_file(dotfiles / "petalune.json"), format_settings(kStored));
}

TEST(SettingsFileFaults, ALinkLoopIsReportedAndLeftAlone) {
  TempFolder folder;
  const fs::path path = folder.path() / "settings.json";
  fs::create_symlink("other", path);
  fs::create_symlink("settings.json", folder.path() / "other");

  EXPECT_EQ(load_settings(path), AppSettings{});
  CapturedStderr error;
  save_settings(path, kChanged);
  EXPECT_THAT(error.text(), HasSubstr("Too many levels of symbolic links"));
  EXPECT_TRUE(fs::is_symlink(path));
  EXPECT_EQ(names_in(folder.path()), (std::set<std::string>{"settings.json", "other"}));
}

TEST(SettingsFileFaults, LeftoversOfACrashedSaveAreClearedButASaveInProgressIsNot) {
  TempFolder folder;
  const fs::path path = folder.path() / "settings.json";
  // What a save killed between creating and renaming its file leaves.
  write_file(folder.path() / ".settings.json.tmp-crashed1", "{\n  \"ni");
  // A temporary file still locked by a living save (another process's, say).
  const fs::path busy = folder.path() / ".settings.json.tmp-writing";
  write_file(busy, "");
  const int busy_fd = ::open(busy.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(busy_fd, 0);
  ASSERT_EQ(::flock(busy_fd, LOCK_EX), 0);

  save_settings(path, kChanged);
  ::close(busy_fd);

  EXPECT_EQ(read_file(path), format_settings(kChanged));
  EXPECT_EQ(names_in(folder.path()),
            (std::set<std::string>{"settings.json", ".settings.json.tmp-writing"}));
}

TEST(SettingsFileFaults, TheNewFileKeepsTheOldPermissionsAndAFirstFileFollowsTheMask) {
  TempFolder folder;
  const fs::path path = folder.path() / "settings.json";
  write_file(path, format_settings(kStored));
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  save_settings(path, kChanged);
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);

  fs::remove(path);
  const mode_t previous_mask = ::umask(027);
  save_settings(path, kChanged);
  ::umask(previous_mask);
  EXPECT_EQ(fs::status(path).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

}  // namespace
}  // namespace petalune
