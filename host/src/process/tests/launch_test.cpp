// launch() without a supervising parent, as the program runs on macOS: the
// launched process itself runs the program, holds the lock and takes the
// actions of later launches. Each launch is a forked child, since launch()
// ends its process.
#include "process/launch.hpp"

#include <gtest/gtest.h>
#include <poll.h>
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
    // The runtime folder where launch() keeps the lock and the action socket.
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    if (old != nullptr)
      old_runtime_ = old;
    ::setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
  }
  void TearDown() override {
    if (old_runtime_)
      ::setenv("XDG_RUNTIME_DIR", old_runtime_->c_str(), 1);
    else
      ::unsetenv("XDG_RUNTIME_DIR");
    fs::remove_all(folder_);
  }

  // Runs launch() with arguments in a child whose standard error goes to
  // errors; program writes to report.
  static pid_t start(std::vector<std::string> arguments, const Program& program, int errors) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(errors, STDERR_FILENO);
      std::vector<char*> argv{const_cast<char*>("petalune")};
      for (std::string& argument : arguments)
        argv.push_back(argument.data());
      argv.push_back(nullptr);
      launch(static_cast<int>(argv.size() - 1), argv.data(), program, Supervision::none);
    }
    return pid;
  }

  static int exit_status(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
      return -1;
    return WEXITSTATUS(status);
  }

  // What is in the pipe's read end within a few seconds; empty if nothing.
  static std::string read_some(int fd) {
    pollfd readable{fd, POLLIN, 0};
    if (::poll(&readable, 1, 10'000) != 1)
      return {};
    char buffer[256];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
  }

  fs::path folder_;
  std::optional<std::string> old_runtime_;
};

TEST_F(LaunchInPlaceTest, TheLaunchedProcessRunsTheProgramAndASecondCopyAndQuitReachIt) {
  int report[2];
  int errors[2];
  ASSERT_EQ(::pipe(report), 0);
  ASSERT_EQ(::pipe(errors), 0);
  const int report_fd = report[1];

  // The program says which process runs it, then takes actions until quit.
  const pid_t first = start(
      {},
      [report_fd](const ActionSource& actions) {
        const std::string me = "running in " + std::to_string(::getpid()) + "\n";
        [[maybe_unused]] ssize_t ignored = ::write(report_fd, me.data(), me.size());
        if (!actions)
          std::_Exit(3);
        actions([report_fd](std::string_view id) {
          const std::string line = "action " + std::string(id) + "\n";
          [[maybe_unused]] ssize_t written = ::write(report_fd, line.data(), line.size());
          if (id == "quit")
            std::_Exit(0);
        });
        for (;;)
          ::pause();
      },
      errors[1]);
  ASSERT_GT(first, 0);
  EXPECT_EQ(read_some(report[0]), "running in " + std::to_string(first) + "\n")
      << "no parent of its own: the launched process runs the program";

  // A second copy says so and ends with 0, its program never run.
  const pid_t second = start(
      {},
      [report_fd](const ActionSource&) {
        [[maybe_unused]] ssize_t ignored = ::write(report_fd, "second\n", 7);
      },
      errors[1]);
  EXPECT_EQ(exit_status(second), 0);
  EXPECT_EQ(read_some(errors[0]), "Petalune is already running\n");

  // A launch with an action hands it to the first, which carries it out.
  const Program never = [](const ActionSource&) { std::_Exit(99); };
  EXPECT_EQ(exit_status(start({"--action=pause"}, never, errors[1])), 0);
  EXPECT_EQ(read_some(report[0]), "action pause\n");
  EXPECT_EQ(exit_status(start({"--action=quit"}, never, errors[1])), 0);
  EXPECT_EQ(exit_status(first), 0);
  EXPECT_EQ(read_some(report[0]), "action quit\n");

  // Gone with it: the lock, so the next launch runs the program again.
  EXPECT_EQ(exit_status(start(
                {}, [](const ActionSource&) { std::_Exit(7); }, errors[1])),
            7);
  for (int fd : {report[0], report[1], errors[0], errors[1]})
    ::close(fd);
}

}  // namespace
}  // namespace petalune::process
