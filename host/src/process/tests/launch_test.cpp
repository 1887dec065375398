// launch() without a supervising parent, as the program runs on macOS: the
// launched process itself runs the program, holds the lock and takes the
// actions of later launches. Each launch is a forked child, since launch()
// ends its process.
#include "process/launch.hpp"

#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace petalune::process {
namespace {

namespace fs = std::filesystem;

class LaunchInPlaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/petalune-launch-test-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    folder_ = name;
    // Where launch() keeps the lock and the action socket, and the places it
    // looks for another copy: all in the test's own folder, so that no
    // program of this machine's other users and tests is seen.
    fs::create_directories(folder_ / "home");
    fs::create_directories(folder_ / "tmp");
    for (const auto& [variable, value] :
         {std::pair{"XDG_RUNTIME_DIR", folder_}, std::pair{"HOME", folder_ / "home"},
          std::pair{"TMPDIR", folder_ / "tmp"}}) {
      const char* old = std::getenv(variable);
      saved_.emplace_back(variable, old ? std::optional<std::string>(old) : std::nullopt);
      ::setenv(variable, value.c_str(), 1);
    }
  }
  void TearDown() override {
    for (const auto& [variable, value] : saved_) {
      if (value)
        ::setenv(variable.c_str(), value->c_str(), 1);
      else
        ::unsetenv(variable.c_str());
    }
    fs::remove_all(folder_);
  }

  // How a launch's process differs from the test's: variables set (or, with
  // no value, removed) and the user it runs as.
  struct As {
    std::vector<std::pair<std::string, std::optional<std::string>>> variables;
    std::optional<unsigned> uid;
  };

  // Runs launch() with arguments in a child whose standard error goes to
  // errors; program writes to report.
  static pid_t start(std::vector<std::string> arguments, const Program& program, int errors,
                     const As& as = {}) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(errors, STDERR_FILENO);
      for (const auto& [name, value] : as.variables) {
        if (value)
          ::setenv(name.c_str(), value->c_str(), 1);
        else
          ::unsetenv(name.c_str());
      }
      if (as.uid &&
          (::setgroups(0, nullptr) != 0 || ::setgid(*as.uid) != 0 || ::setuid(*as.uid) != 0))
        ::_exit(120);
      std::vector<char*> argv{const_cast<char*>("petalune")};
      for (std::string& argument : arguments)
        argv.push_back(argument.data());
      argv.push_back(nullptr);
      launch(static_cast<int>(argv.size() - 1), argv.data(), program, Supervision::none);
    }
    return pid;
  }

  // A program that says which process runs it, then takes actions (written
  // to report) until quit.
  static Program recording(int report_fd) {
    return [report_fd](const ThisCopy& copy) {
      const std::string me = "running in " + std::to_string(::getpid()) + ", private folder " +
                             copy.private_folder.value_or("none").string() + "\n";
      [[maybe_unused]] ssize_t ignored = ::write(report_fd, me.data(), me.size());
      if (copy.actions)
        copy.actions([report_fd](std::string_view id) {
          const std::string line = "action " + std::string(id) + "\n";
          [[maybe_unused]] ssize_t written = ::write(report_fd, line.data(), line.size());
          if (id == "quit")
            std::_Exit(0);
        });
      for (;;)
        ::pause();
    };
  }

  // The launch's exit status; -1 when it was killed, after a generous while
  // (a hang guard, not a timing), or ended by a signal.
  static int exit_status(pid_t pid) {
    int status = 0;
    for (int waited = 0; ::waitpid(pid, &status, WNOHANG) == 0; ++waited) {
      if (waited == 300) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
      }
      ::usleep(100'000);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // What is in the pipe's read end within a few seconds; empty if nothing.
  // One whole line: stderr is unbuffered, so a line may arrive in pieces.
  static std::string read_some(int fd) {
    std::string line;
    while (line.empty() || line.back() != '\n') {
      pollfd readable{fd, POLLIN, 0};
      char byte;
      if (::poll(&readable, 1, 10'000) != 1 || ::read(fd, &byte, 1) != 1)
        break;
      line.push_back(byte);
    }
    return line;
  }

  fs::path folder_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(LaunchInPlaceTest, TheLaunchedProcessRunsTheProgramAndASecondCopyAndQuitReachIt) {
  int report[2];
  int errors[2];
  ASSERT_EQ(::pipe(report), 0);
  ASSERT_EQ(::pipe(errors), 0);
  const int report_fd = report[1];

  const pid_t first = start({}, recording(report_fd), errors[1]);
  ASSERT_GT(first, 0);
  EXPECT_EQ(read_some(report[0]),
            "running in " + std::to_string(first) + ", private folder " + folder_.string() + "\n")
      << "no parent of its own: the launched process runs the program";

  // A second copy says so and ends with 0, its program never run.
  const pid_t second = start(
      {},
      [report_fd](const ThisCopy&) {
        [[maybe_unused]] ssize_t ignored = ::write(report_fd, "second\n", 7);
      },
      errors[1]);
  EXPECT_EQ(exit_status(second), 0);
  EXPECT_EQ(read_some(errors[0]), "Petalune is already running\n");

  // A launch with an action hands it to the first, which carries it out.
  const Program never = [](const ThisCopy&) { std::_Exit(99); };
  EXPECT_EQ(exit_status(start({"--action=pause"}, never, errors[1])), 0);
  EXPECT_EQ(read_some(report[0]), "action pause\n");
  EXPECT_EQ(exit_status(start({"--action=quit"}, never, errors[1])), 0);
  EXPECT_EQ(exit_status(first), 0);
  EXPECT_EQ(read_some(report[0]), "action quit\n");

  // Gone with it: the lock, so the next launch runs the program again.
  EXPECT_EQ(exit_status(start(
                {}, [](const ThisCopy&) { std::_Exit(7); }, errors[1])),
            7);
  for (int fd : {report[0], report[1], errors[0], errors[1]})
    ::close(fd);
}

// A user id that no one on this machine has: what the tests plant for it
// touches no one else's launches.
unsigned throwaway_uid() {
  return 0x70000000u + static_cast<unsigned>(::getpid() % 0xffff);
}

// A folder made for user, private to them.
void make_private(const fs::path& folder, unsigned user) {
  fs::create_directories(folder);
  ::chown(folder.c_str(), user, user);
  ::chmod(folder.c_str(), 0700);
}

class LaunchAsAnotherUserTest : public LaunchInPlaceTest {
 protected:
  void SetUp() override {
    LaunchInPlaceTest::SetUp();
    if (::geteuid() != 0)
      GTEST_SKIP() << "launches as a user of their own need root";
    ::chmod(folder_.c_str(), 0711);
    home_ = folder_ / "home";
    make_private(home_, user_);
    ASSERT_EQ(::pipe(report_), 0);
    ASSERT_EQ(::pipe(errors_), 0);
  }
  void TearDown() override {
    for (int fd : {report_[0], report_[1], errors_[0], errors_[1]})
      if (fd >= 0)
        ::close(fd);
    for (const fs::path& planted : planted_)
      fs::remove_all(planted);
    LaunchInPlaceTest::TearDown();
  }

  // The environment of a launch of user_'s: a home of its own and no
  // runtime folder, unless runtime names one.
  As as_user(std::optional<std::string> runtime = std::nullopt) const {
    return As{{{"HOME", home_.string()},
               {"XDG_RUNTIME_DIR", runtime},
               {"XDG_CACHE_HOME", std::nullopt},
               {"TMPDIR", std::nullopt}},
              user_};
  }

  // The first copy, which says which folder holds its lock.
  pid_t start_first(const As& as, const fs::path& folder) {
    const pid_t first = start({}, recording(report_[1]), errors_[1], as);
    EXPECT_EQ(read_some(report_[0]),
              "running in " + std::to_string(first) + ", private folder " + folder.string() + "\n");
    return first;
  }

  // A later launch, from the environment as: refused while the first runs.
  void expect_refused(const As& as) {
    const Program second = [this](const ThisCopy&) {
      [[maybe_unused]] ssize_t ignored = ::write(report_[1], "second copy\n", 12);
      std::_Exit(0);
    };
    EXPECT_EQ(exit_status(start({}, second, errors_[1], as)), 0);
    EXPECT_EQ(read_some(errors_[0]), "Petalune is already running\n");
  }

  void expect_action_reaches(const std::string& action, const As& as) {
    const Program never = [](const ThisCopy&) { std::_Exit(99); };
    EXPECT_EQ(exit_status(start({"--action=" + action}, never, errors_[1], as)), 0);
    EXPECT_EQ(read_some(report_[0]), "action " + action + "\n");
  }

  const unsigned user_ = throwaway_uid();
  fs::path home_;
  std::vector<fs::path> planted_;
  int report_[2] = {-1, -1};
  int errors_[2] = {-1, -1};
};

// Another user made /tmp/petalune-<uid> first, as anyone may: a folder of
// theirs, open to all. The program still keeps one copy, in the home's cache,
// and launches with or without a runtime folder find it.
TEST_F(LaunchAsAnotherUserTest, ASquattedTemporaryFolderStillLeavesOneReachableCopy) {
  const fs::path squatted = fs::path("/tmp") / ("petalune-" + std::to_string(user_));
  planted_.push_back(squatted);
  fs::create_directory(squatted);
  ::chmod(squatted.c_str(), 0777);
  ASSERT_EQ(::chown(squatted.c_str(), 65534, 65534), 0);

  const pid_t first = start_first(as_user(), home_ / ".cache" / "com.petalune");
  expect_refused(as_user());
  expect_action_reaches("pause", as_user());

  // A later launch from a session with a runtime folder of its own.
  const fs::path runtime = folder_ / "runtime";
  make_private(runtime, user_);
  expect_refused(as_user(runtime.string()));
  expect_action_reaches("quit", as_user(runtime.string()));
  EXPECT_EQ(exit_status(first), 0);

  EXPECT_TRUE(fs::is_empty(squatted)) << "nothing was written into the other user's folder";
}

// The session's runtime folder, /run/user/<uid>, and a launch that lost the
// variable (su, sudo, cron): either way round, one copy.
TEST_F(LaunchAsAnotherUserTest, ACopyInTheRuntimeFolderIsFoundWithoutTheVariableAndTheOtherWay) {
  const fs::path run_user = "/run/user";
  if (!fs::exists(run_user)) {
    fs::create_directories(run_user);
    planted_.push_back(run_user);
  }
  const fs::path runtime = run_user / std::to_string(user_);
  planted_.push_back(runtime);
  make_private(runtime, user_);

  for (const bool first_has_variable : {true, false}) {
    SCOPED_TRACE(first_has_variable ? "first with XDG_RUNTIME_DIR" : "first without it");
    const As with = as_user(runtime.string());
    const As without = as_user();
    const pid_t first = start_first(first_has_variable ? with : without, runtime);
    expect_refused(first_has_variable ? without : with);
    expect_action_reaches("pause", first_has_variable ? without : with);
    expect_action_reaches("quit", first_has_variable ? without : with);
    EXPECT_EQ(exit_status(first), 0);
  }
}

// Something that cannot be removed sits where the action socket goes: the
// copy runs, holding its lock, and launches are told that it runs but cannot
// be reached, with status 1, never that it is not running.
TEST_F(LaunchInPlaceTest, ACopyThatCannotBeReachedIsSaidToRunAndActionsFail) {
  int report[2];
  int errors[2];
  ASSERT_EQ(::pipe(report), 0);
  ASSERT_EQ(::pipe(errors), 0);
  const fs::path socket = folder_ / "com.petalune.actions";
  fs::create_directories(socket / "in-the-way");

  const pid_t first = start({}, recording(report[1]), errors[1]);
  EXPECT_EQ(read_some(errors[0]),
            "Petalune: launcher actions cannot reach this copy: cannot "
            "remove the old " +
                socket.string() + ": Is a directory\n");
  EXPECT_EQ(read_some(report[0]),
            "running in " + std::to_string(first) + ", private folder " + folder_.string() + "\n");

  const Program never = [](const ThisCopy&) { std::_Exit(99); };
  for (const char* action : {"--action=pause", "--action=quit"}) {
    SCOPED_TRACE(action);
    EXPECT_EQ(exit_status(start({action}, never, errors[1])), 1);
    EXPECT_EQ(read_some(errors[0]), "Petalune is running but not reachable: cannot connect to " +
                                        socket.string() + ": Connection refused\n");
  }
  const Program second = [](const ThisCopy&) { std::_Exit(98); };
  EXPECT_EQ(exit_status(start({}, second, errors[1])), 0);
  EXPECT_EQ(read_some(errors[0]), "Petalune is already running\n");

  int status = 0;
  EXPECT_EQ(::waitpid(first, &status, WNOHANG), 0) << "the copy runs on";
  ::kill(first, SIGKILL);
  ::waitpid(first, &status, 0);
  for (int fd : {report[0], report[1], errors[0], errors[1]})
    ::close(fd);
}

}  // namespace
}  // namespace petalune::process
