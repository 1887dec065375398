// Real child processes: the helper must pass its arguments untouched, come
// back without waiting for the child, leave no zombie behind, and hand the
// child nothing of ours to hold on to.
#include "posix/child_process.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace petalune {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ChildProcess : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/petalune-child-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // The children write to a temporary name and rename, so a file that
  // exists is complete. Waits at most ten seconds for it.
  static std::optional<std::string> wait_for_file(const fs::path& path) {
    for (int i = 0; i < 1000; ++i) {
      if (fs::exists(path)) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
      }
      std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
  }

  fs::path folder_;
};

TEST_F(ChildProcess, ArgumentsArriveVerbatim) {
  const fs::path out = folder_ / "arguments";
  // Text that a shell would expand, split or run, were one in between.
  const std::vector<std::string> arguments = {
      "two words",     "quote\"d",    "back\\slash", "$HOME", "*",
      "; touch pwned", "line\nbreak", "日本語",      "",
  };
  std::vector<std::string> argv = {
      "sh", "-c", "printf '%s\\0' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0\"", out.string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  ASSERT_TRUE(start_child_process(argv).ok());

  std::optional<std::string> written = wait_for_file(out);
  ASSERT_TRUE(written.has_value()) << "the child never wrote its arguments";
  std::vector<std::string> received;
  std::istringstream in(*written);
  for (std::string arg; std::getline(in, arg, '\0');) {
    received.push_back(arg);
  }
  EXPECT_EQ(received, arguments);
  EXPECT_FALSE(fs::exists(folder_ / "pwned"));
}

TEST_F(ChildProcess, ReturnsWhileTheChildStillRuns) {
  const fs::path gate = folder_ / "gate";
  const fs::path out = folder_ / "released";
  ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
  // The child blocks until the test writes to the FIFO: a spawn that waited
  // for it would never return (and the test would hit its time limit).
  ASSERT_TRUE(start_child_process({"sh", "-c",
                                   "read line < \"$0\"; echo \"$line\" > \"$1.tmp\"; "
                                   "mv \"$1.tmp\" \"$1\"",
                                   gate.string(), out.string()})
                  .ok());
  {
    std::ofstream release(gate);
    release << "go\n";
  }
  std::optional<std::string> written = wait_for_file(out);
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(*written, "go\n");
}

TEST_F(ChildProcess, LeavesNoZombie) {
  const fs::path out = folder_ / "pid";
  ASSERT_TRUE(start_child_process(
                  {"sh", "-c", "echo $$ > \"$0.tmp\" && mv \"$0.tmp\" \"$0\"", out.string()})
                  .ok());
  std::optional<std::string> written = wait_for_file(out);
  ASSERT_TRUE(written.has_value());
  const pid_t child = static_cast<pid_t>(std::stol(*written));
  // A child that has ended but was not waited for still answers signal 0
  // as a zombie; once reaped, it is gone.
  bool gone = false;
  for (int i = 0; i < 1000 && !gone; ++i) {
    gone = kill(child, 0) == -1 && errno == ESRCH;
    if (!gone) {
      std::this_thread::sleep_for(10ms);
    }
  }
  EXPECT_TRUE(gone) << "child " << child << " was never reaped";
}

TEST_F(ChildProcess, ReadsFromDevNull) {
  // Our own standard input is a file for the moment, so that a child that
  // inherited it cannot pass for one that reads /dev/null (as under a test
  // runner whose input is /dev/null already).
  const fs::path input = folder_ / "input";
  std::ofstream(input) << "ours\n";
  const int saved = ::dup(STDIN_FILENO);
  ASSERT_GE(saved, 0);
  const int file = ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(file, 0);
  ASSERT_EQ(::dup2(file, STDIN_FILENO), STDIN_FILENO);
  ::close(file);

  const fs::path out = folder_ / "stdin";
  const Status started =
      start_child_process({"sh", "-c",
                           "if [ /dev/stdin -ef /dev/null ]; then r=null; else r=other; fi; "
                           "echo $r > \"$0.tmp\" && mv \"$0.tmp\" \"$0\"",
                           out.string()});
  ::dup2(saved, STDIN_FILENO);
  ::close(saved);
  ASSERT_TRUE(started.ok());
  std::optional<std::string> written = wait_for_file(out);
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(*written, "null\n");
}

#if defined(__GLIBC__)
// A descriptor opened without close-on-exec (as a library might) must not
// reach a helper that can outlive us, such as the browser xdg-open starts.
TEST_F(ChildProcess, InheritsNoDescriptorBeyondStandardError) {
  const int leaky = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(leaky, 0);
  const fs::path out = folder_ / "descriptor";
  const Status started =
      start_child_process({"sh", "-c",
                           "if [ -e /proc/self/fd/$1 ]; then r=open; else r=closed; fi; "
                           "echo $r > \"$0.tmp\" && mv \"$0.tmp\" \"$0\"",
                           out.string(), std::to_string(leaky)});
  ::close(leaky);
  ASSERT_TRUE(started.ok());
  std::optional<std::string> written = wait_for_file(out);
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(*written, "closed\n");
}
#endif

TEST(ChildProcessErrors, NothingToStart) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {""},
      {"petalune-no-such-program-here"},
      {"sh", "-c", std::string("echo a\0b", 8)},  // would reach the child cut short
  };
  for (const std::vector<std::string>& argv : cases) {
    Status started = start_child_process(argv);
    EXPECT_FALSE(started.ok()) << (argv.empty() ? "(no arguments)" : argv.front());
  }
}

}  // namespace
}  // namespace petalune
