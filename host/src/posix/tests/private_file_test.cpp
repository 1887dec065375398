#include "posix/private_file.hpp"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <thread>

namespace petalune {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kScript = "workspace.cursorPosChanged.connect(report);\n";

class PrivateFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/petalune-private-file-test-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    root_ = name;
    folder_ = root_ / "private";
    fs::create_directory(folder_);
    fs::permissions(folder_, fs::perms::owner_all);
    fs::permissions(root_, fs::perms::owner_all | fs::perms::others_exec);
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
  fs::path folder_;
};

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct stat status_of(const fs::path& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return info;
}

// Whatever lies at the name beforehand, the result is a regular file of
// ours, 0600, holding exactly the content, and nothing else was written.
TEST_F(PrivateFileTest, TheFileIsMadeAfreshWhateverLayAtItsName) {
  const fs::path victim = root_ / "victim.txt";
  struct Case {
    const char* what;
    std::function<void(const fs::path& at)> plant;
  };
  const Case cases[] = {
      {"nothing", [](const fs::path&) {}},
      {"a file an earlier run left", [](const fs::path& at) { std::ofstream(at) << "old script"; }},
      {"a link to someone's file", [&](const fs::path& at) { fs::create_symlink(victim, at); }},
      {"a link to nowhere yet",
       [&](const fs::path& at) { fs::create_symlink(root_ / "made-through-link", at); }},
      {"a FIFO", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0); }},
      {"a file open to everyone",
       [](const fs::path& at) {
         std::ofstream(at) << "anyone's";
         fs::permissions(at, fs::perms::all);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(victim) << "the victim's";
    const fs::path at = folder_ / "com.petalune.kwin-cursor.js";
    c.plant(at);

    std::packaged_task<Result<fs::path>()> task(
        [&] { return write_fresh_private_file(folder_, at.filename().string(), kScript); });
    std::future<Result<fs::path>> done = task.get_future();
    std::thread writer(std::move(task));
    if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      ::close(::open(at.c_str(), O_RDWR | O_NONBLOCK));  // frees an open stuck on the FIFO
      ADD_FAILURE() << "blocked on what lay at the name";
    }
    writer.join();
    Result<fs::path> written = done.get();
    ASSERT_TRUE(written) << written.error().message;
    EXPECT_EQ(*written, at);
    const struct stat info = status_of(at);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(info.st_uid, ::geteuid());
    EXPECT_EQ(read_all(at), kScript);
    EXPECT_EQ(read_all(victim), "the victim's");
    EXPECT_FALSE(fs::exists(root_ / "made-through-link"));
    fs::remove(at);
  }
}

TEST_F(PrivateFileTest, AFolderThatIsNoRealFolderOrANameThatIsNoNameIsRefused) {
  fs::create_directory(folder_ / "in-the-way");
  fs::create_directory(folder_ / "in-the-way" / "kept");
  EXPECT_FALSE(write_fresh_private_file(folder_, "in-the-way", kScript));
  EXPECT_TRUE(fs::exists(folder_ / "in-the-way" / "kept"));

  fs::create_directory_symlink(folder_, root_ / "link-to-private");
  EXPECT_FALSE(write_fresh_private_file(root_ / "link-to-private", "script.js", kScript))
      << "a link in the folder's place is not followed";
  for (const char* name : {"", ".", "..", "../escape.js", "sub/script.js"})
    EXPECT_FALSE(write_fresh_private_file(folder_, name, kScript)) << name;
  EXPECT_TRUE(fs::is_empty(folder_ / "in-the-way" / "kept"));
  EXPECT_FALSE(fs::exists(root_ / "escape.js"));
}

// Another user made the file first, open to everyone, and keeps it open to
// add code of their own after the program has written it and before KWin
// reads it. What they write goes to their file, not the program's.
TEST_F(PrivateFileTest, AFileAnotherUserMadeAndHoldsOpenIsNotTheOneWritten) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "a process of another user needs root to start";
  const unsigned other = 0x70000000u + static_cast<unsigned>(::getpid() % 0xffff);
  const fs::path at = folder_ / "com.petalune.kwin-cursor.js";
  // The folder open to them while they plant; private again afterwards.
  fs::permissions(folder_, fs::perms::all);
  int planted[2];
  int go[2];
  ASSERT_EQ(::pipe(planted), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t planter = ::fork();
  if (planter == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(other) != 0 || ::setuid(other) != 0)
      ::_exit(3);
    const int fd = ::open(at.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
    ::fchmod(fd, 0666);
    [[maybe_unused]] ssize_t ignored = ::write(planted[1], "p", 1);
    char signal;
    ignored = ::read(go[0], &signal, 1);
    constexpr std::string_view kTheirs = "callDBus('theirs');\n";
    ::_exit(::write(fd, kTheirs.data(), kTheirs.size()) == static_cast<ssize_t>(kTheirs.size())
                ? 0
                : 4);
  }
  char signal;
  ASSERT_EQ(::read(planted[0], &signal, 1), 1);
  fs::permissions(folder_, fs::perms::owner_all);
  ASSERT_EQ(status_of(at).st_uid, other);

  Result<fs::path> written = write_fresh_private_file(folder_, at.filename().string(), kScript);
  ASSERT_EQ(::write(go[1], "g", 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(planter, &status, 0), planter);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other user wrote: " << status;
  ASSERT_TRUE(written) << written.error().message;
  EXPECT_EQ(read_all(at), kScript);
  EXPECT_EQ(status_of(at).st_uid, ::geteuid());
  EXPECT_EQ(status_of(at).st_mode & 07777, 0600u);
  for (int fd : {planted[0], planted[1], go[0], go[1]})
    ::close(fd);
}

}  // namespace
}  // namespace petalune
