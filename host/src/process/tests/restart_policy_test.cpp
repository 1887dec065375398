#include "process/restart_policy.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

namespace petalune::process {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

ChildEnd crash(std::chrono::steady_clock::duration lifetime, int signal = SIGABRT) {
  return ChildEnd{.signal = signal, .lifetime = lifetime};
}

TEST(RestartPolicy, EndsWithoutRestartWhenTheChildWasNotCrashing) {
  struct Case {
    const char* what;
    ChildEnd end;
    Decision expected;
  };
  const std::vector<Case> cases = {
      {"quit", {.exit_status = 0}, EndWithStatus{0}},
      {"event loop ended with a code", {.exit_status = 3}, EndWithStatus{3}},
      {"start-up failure report",
       {.signal = SIGABRT, .reported_fatal = true},
       EndWithSignal{SIGABRT}},
      {"report, then an exit status",
       {.exit_status = 1, .reported_fatal = true},
       EndWithSignal{SIGABRT}},
      {"asked to end", {.signal = SIGTERM}, EndWithSignal{SIGTERM}},
      {"interrupted", {.signal = SIGINT}, EndWithSignal{SIGINT}},
      {"hung up", {.signal = SIGHUP}, EndWithSignal{SIGHUP}},
  };
  for (const Case& c : cases) {
    RestartPolicy policy;
    const Decision decision = policy.decide(c.end);
    EXPECT_EQ(decision.index(), c.expected.index()) << c.what;
    if (const auto* status = std::get_if<EndWithStatus>(&decision)) {
      EXPECT_EQ(status->status, std::get<EndWithStatus>(c.expected).status) << c.what;
    }
    if (const auto* signal = std::get_if<EndWithSignal>(&decision)) {
      EXPECT_EQ(signal->signal, std::get<EndWithSignal>(c.expected).signal) << c.what;
    }
  }
}

TEST(RestartPolicy, QuickCrashesDoubleThePauseUpToTheLongestThenGiveUp) {
  RestartPolicy policy({.quick_crash = seconds(30),
                        .first_delay = milliseconds(250),
                        .longest_delay = milliseconds(1000),
                        .most_quick_crashes = 5});
  std::vector<long long> delays;
  Decision decision;
  for (int signal : {SIGABRT, SIGSEGV, SIGKILL, SIGBUS}) {
    decision = policy.decide(crash(seconds(1), signal));
    ASSERT_TRUE(std::holds_alternative<RestartAfter>(decision));
    delays.push_back(std::get<RestartAfter>(decision).delay.count());
  }
  EXPECT_EQ(delays, (std::vector<long long>{250, 500, 1000, 1000}));
  decision = policy.decide(crash(seconds(1)));
  ASSERT_TRUE(std::holds_alternative<GiveUp>(decision));
  EXPECT_EQ(std::get<GiveUp>(decision).crashes, 5);
}

TEST(RestartPolicy, ACrashAfterALongRunStartsTheCountAfresh) {
  RestartPolicy policy({.quick_crash = seconds(30), .most_quick_crashes = 3});
  ASSERT_TRUE(std::holds_alternative<RestartAfter>(policy.decide(crash(seconds(1)))));
  ASSERT_TRUE(std::holds_alternative<RestartAfter>(policy.decide(crash(seconds(1)))));
  // Hours of running between crashes is no crash loop.
  const Decision after_long_run = policy.decide(crash(std::chrono::hours(2)));
  ASSERT_TRUE(std::holds_alternative<RestartAfter>(after_long_run));
  EXPECT_EQ(std::get<RestartAfter>(after_long_run).delay, RestartTimings{}.first_delay);
  EXPECT_TRUE(std::holds_alternative<RestartAfter>(policy.decide(crash(seconds(1)))));
  EXPECT_TRUE(std::holds_alternative<GiveUp>(policy.decide(crash(seconds(1)))));
}

}  // namespace
}  // namespace petalune::process
