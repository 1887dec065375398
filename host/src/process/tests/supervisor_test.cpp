// The supervising parent with real processes: each case runs supervise() in
// a death-test child, whose own children are the "overlay processes".
#include "process/supervisor.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/fatal.hpp"

namespace petalune::process {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// The child as the real program runs it, minus the exec.
ChildStart running(std::function<void()> program) {
  return [program = std::move(program)](int report_fd) {
    become_supervised_child(report_fd);
    program();
    std::_Exit(0);
  };
}

// Short pauses keep the cases quick; the policy's own test covers the real ones.
constexpr RestartTimings kQuick{.quick_crash = milliseconds(30'000),
                                .first_delay = milliseconds(10),
                                .longest_delay = milliseconds(40),
                                .most_quick_crashes = 4};

class SupervisorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/petalune-supervisor-test-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    starts_file_ = fs::path(name) / "starts";
  }
  void TearDown() override { fs::remove_all(starts_file_.parent_path()); }

  // Each overlay process notes its start with one line; gives the count so far.
  int count_start() const {
    std::ofstream(starts_file_, std::ios::app) << ::getpid() << '\n';
    return starts();
  }
  int starts() const {
    std::ifstream in(starts_file_);
    int lines = 0;
    for (std::string line; std::getline(in, line);)
      ++lines;
    return lines;
  }

  fs::path starts_file_;
};

TEST_F(SupervisorTest, CrashesAreRestartedUntilTheProgramQuits) {
  EXPECT_EXIT(supervise(running([this] {
                          if (count_start() < 3)
                            std::abort();  // as WebKit aborts the host
                          std::_Exit(0);   // quit
                        }),
                        kQuick),
              ::testing::ExitedWithCode(0),
              "ended by signal 6 .*restarting it in 10 ms\n.*restarting it in 20 ms\n");
  EXPECT_EQ(starts(), 3);
}

TEST_F(SupervisorTest, AnExitStatusEndsTheParentWithItWithoutARestart) {
  EXPECT_EXIT(supervise(running([this] {
                          count_start();
                          std::_Exit(3);
                        }),
                        kQuick),
              ::testing::ExitedWithCode(3), "");
  EXPECT_EQ(starts(), 1);
}

TEST_F(SupervisorTest, AStartUpFailureIsReportedOnceAndNeverRestarted) {
  EXPECT_EXIT(supervise(running([this] {
                          count_start();
                          fatal("Failed to setup app: no session bus");
                        }),
                        kQuick),
              ::testing::KilledBySignal(SIGABRT), "^Failed to setup app: no session bus\n$");
  EXPECT_EQ(starts(), 1);
}

TEST_F(SupervisorTest, AProgramThatKeepsCrashingIsGivenUpWithOneLine) {
  EXPECT_EXIT(supervise(running([this] {
                          count_start();
                          // The signal WebKit's fatal g_error ends the overlay with;
                          // unlike SIGSEGV, no sanitizer build turns it into an exit.
                          ::raise(SIGTRAP);
                        }),
                        kQuick),
              ::testing::ExitedWithCode(1), "crashed 4 times in a row right after starting");
  EXPECT_EQ(starts(), 4);
}

TEST_F(SupervisorTest, SigtermToTheParentEndsTheChildAndThenTheParent) {
  const fs::path child_ended = starts_file_.parent_path() / "child-ended";
  EXPECT_EXIT(supervise(running([&] {
                          count_start();
                          // The child notes its own end, so the test sees it was ended
                          // and not left behind. It waits for the signal rather than
                          // handling it: ThreadSanitizer defers asynchronous handlers.
                          sigset_t term;
                          sigemptyset(&term);
                          sigaddset(&term, SIGTERM);
                          ::pthread_sigmask(SIG_BLOCK, &term, nullptr);
                          ::kill(::getppid(), SIGTERM);
                          int received = 0;
                          ::sigwait(&term, &received);
                          std::ofstream(child_ended) << "ended";
                          std::_Exit(0);
                        }),
                        kQuick),
              ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_EQ(starts(), 1);
  EXPECT_TRUE(fs::exists(child_ended));
}

}  // namespace
}  // namespace petalune::process
