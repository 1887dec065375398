// The shared carry of a request to the main thread and of its Result back.
#include "shell/main_thread_call.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace petalune::testing {
namespace {

// A runner whose "main thread" is a flag; run_and_wait runs the request in
// place when the loop is up, as a real loop would before answering.
struct ScriptedRunner {
  bool on_main = false;
  bool loop_running = true;
  int carried = 0;

  bool is_current() const { return on_main; }
  Status run_and_wait(const std::function<void()>& request) {
    if (!loop_running)
      return Error{"the loop is gone"};
    ++carried;
    request();
    return success();
  }
};

TEST(CallOnMainThread, RunsAtOnceOnTheMainThreadAndThroughTheLoopElsewhere) {
  ScriptedRunner runner;
  runner.on_main = true;
  Result<int> direct = call_on_main_thread(runner, [] { return Result<int>(7); });
  ASSERT_TRUE(direct.ok());
  EXPECT_EQ(*direct, 7);
  EXPECT_EQ(runner.carried, 0);

  runner.on_main = false;
  Result<std::string> carried =
      call_on_main_thread(runner, [] { return Result<std::string>(std::string("answer")); });
  ASSERT_TRUE(carried.ok());
  EXPECT_EQ(*carried, "answer");
  EXPECT_EQ(runner.carried, 1);
}

TEST(CallOnMainThread, KeepsTheRequestsOwnErrorAndReportsALoopThatCannotRunIt) {
  ScriptedRunner runner;
  Status refused = call_on_main_thread(runner, [] { return Status(Error{"no window"}); });
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "no window");

  runner.loop_running = false;
  bool ran = false;
  Result<int> unreached = call_on_main_thread(runner, [&] {
    ran = true;
    return Result<int>(1);
  });
  ASSERT_FALSE(unreached.ok());
  EXPECT_EQ(unreached.error().message, "the loop is gone");
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace petalune::testing
