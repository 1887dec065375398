// The cursor tracker: the page position it computes, the reads each pass
// makes through the main thread, and the stream it keeps up.
#include "core/tracker.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "core/windows_ready.hpp"
#include "fakes/fake_shell.hpp"
#include "support/installed_shell.hpp"
#include "support/temp_folder.hpp"

namespace petalune::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::chrono::seconds kGenerousWait{10};

struct PositionCase {
  std::string name;
  CursorPosition cursor;
  DevicePosition window;
  double scale;
  double x;
  double y;
};

void PrintTo(const PositionCase& c, std::ostream* os) {
  *os << c.name;
}

class PagePosition : public ::testing::TestWithParam<PositionCase> {};

TEST_P(PagePosition, IsTheOffsetFromTheWindowInPagePixelsUnroundedAndUnclamped) {
  const PositionCase& c = GetParam();
  FakeShell shell;
  shell.cursor = c.cursor;
  shell.main_window->position = c.window;
  shell.main_window->scale = c.scale;

  track_cursor_once(shell, *shell.main_window);

  const auto sent = shell.main_window->sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].name, "aruvel-cursor-moved");
  const nlohmann::json payload = nlohmann::json::parse(sent[0].payload);
  ASSERT_TRUE(payload.is_array());
  ASSERT_EQ(payload.size(), 2u);
  EXPECT_DOUBLE_EQ(payload[0].get<double>(), c.x);
  EXPECT_DOUBLE_EQ(payload[1].get<double>(), c.y);
}

INSTANTIATE_TEST_SUITE_P(
    Tracker, PagePosition,
    ::testing::Values(
        PositionCase{"Retina", {300, 100}, {0, 0}, 2.0, 150, 50},
        PositionCase{"DisplayLeftOfTheMain", {-1000, 20}, {-1440, 0}, 1.0, 440, 20},
        PositionCase{"FractionsAreKept", {101.5, 7}, {100, 5}, 2.0, 0.75, 1},
        PositionCase{"ThirdsAreNotRounded", {11, 12}, {10, 10}, 1.5, 1.0 / 1.5, 2.0 / 1.5},
        PositionCase{"AboveAndLeftOfTheWindowIsNegative", {-50, -30}, {0, 0}, 2.0, -25, -15},
        PositionCase{"BeyondTheWindowIsNotClamped", {10000, 9000}, {0, 0}, 1.0, 10000, 9000},
        PositionCase{
            "ExtremeWindowOffsetsDoNotOverflow",
            {0, 0},
            {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()},
            1.0,
            2147483648.0,
            -2147483647.0}),
    [](const auto& test_case) { return test_case.param.name; });

TEST(Tracker, NonFiniteCoordinatesAreSentAsNull) {
  FakeShell shell;
  shell.cursor = CursorPosition{300, 0};
  shell.main_window->scale = 0.0;  // 300 / 0 is infinite, 0 / 0 is not a number

  track_cursor_once(shell, *shell.main_window);

  EXPECT_THAT(shell.main_window->sent(),
              ElementsAre(SentEvent{"aruvel-cursor-moved", "[null,null]"}));
}

struct FailingReadCase {
  std::string name;
  bool cursor_fails;
  bool position_fails;
  bool scale_fails;
};

void PrintTo(const FailingReadCase& c, std::ostream* os) {
  *os << c.name;
}

class FailingRead : public ::testing::TestWithParam<FailingReadCase> {};

TEST_P(FailingRead, SendsNothingButStillMakesAllThreeReadsInOrder) {
  const FailingReadCase& c = GetParam();
  FakeShell shell;
  if (c.cursor_fails)
    shell.cursor = Error{"no pointer"};
  if (c.position_fails)
    shell.main_window->position = Error{"window gone"};
  if (c.scale_fails)
    shell.main_window->scale = Error{"window gone"};

  track_cursor_once(shell, *shell.main_window);

  EXPECT_THAT(shell.log.entries(),
              ElementsAre("shell.cursor_position", "window.outer_position", "window.scale_factor"));
  EXPECT_THAT(shell.main_window->sent(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Tracker, FailingRead,
                         ::testing::Values(FailingReadCase{"Cursor", true, false, false},
                                           FailingReadCase{"WindowPosition", false, true, false},
                                           FailingReadCase{"ScaleFactor", false, false, true},
                                           FailingReadCase{"All", true, true, true}),
                         [](const auto& test_case) { return test_case.param.name; });

TEST(Tracker, AFailedSendIsDroppedAndTheNextPassSendsAgain) {
  FakeShell shell;
  shell.main_window->failing = {"send"};
  track_cursor_once(shell, *shell.main_window);
  shell.main_window->failing.clear();
  track_cursor_once(shell, *shell.main_window);

  EXPECT_EQ(shell.log.matching("window.send aruvel-cursor-moved").size(), 2u);
  EXPECT_EQ(shell.main_window->sent().size(), 1u);
}

TEST(Tracker, AMainThreadThatCannotAnswerMeansNoReadsAndNothingSent) {
  FakeShell shell;
  shell.main_loop_gone = true;

  track_cursor_once(shell, *shell.main_window);

  EXPECT_THAT(shell.log.entries(), IsEmpty());
  EXPECT_THAT(shell.main_window->sent(), IsEmpty());
}

TEST(Tracker, FromItsOwnThreadEveryReadIsAskedOfTheMainThread) {
  FakeShell shell;
  shell.cursor = CursorPosition{10, 20};

  std::thread([&] { track_cursor_once(shell, *shell.main_window); }).join();

  EXPECT_EQ(shell.main_thread_requests.load(), 3);
  EXPECT_EQ(shell.main_window->sent().size(), 1u);
}

TEST(Tracker, KeepsSendingWhileThePointerRests) {
  // The tracker runs until the process ends, so its shell is never freed.
  auto* shell = new FakeShell;
  shell->cursor = CursorPosition{300, 100};
  shell->main_window->scale = 2.0;
  std::shared_ptr<FakeWindow> window = shell->main_window;

  start_cursor_tracking(*shell, window);

  ASSERT_TRUE(window->wait_for_sent(3, kGenerousWait));
  const auto sent = window->sent();
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(sent[i], (SentEvent{"aruvel-cursor-moved", sent[0].payload}));
  const nlohmann::json payload = nlohmann::json::parse(sent[0].payload);
  EXPECT_EQ(payload, nlohmann::json::array({150.0, 50.0}));
  // The requests came from the tracker's own thread.
  EXPECT_GE(shell->main_thread_requests.load(), 9);
}

// The reads the tracker asks of the main thread (each one wakes it) through
// the states the overlay passes: a steady stream while it shows, paused or
// not, and none at all while it is off the screen.
TEST(Tracker, ReadsWhileTheOverlayShowsPausedOrNotAndNeverWhileItIsHidden) {
  using namespace std::chrono_literals;
  TempFolder folder;
  auto* shell = new FakeShell;  // the tracker outlives the test
  install_into(*shell, folder.path());
  std::shared_ptr<FakeWindow> window = shell->main_window;
  auto reads_during = [&](std::chrono::milliseconds span) {
    const int before = shell->main_thread_requests.load();
    std::this_thread::sleep_for(span);
    return shell->main_thread_requests.load() - before;
  };
  // A pass that was under way when the overlay went may still end.
  auto hide = [&] {
    window->set_shown(false);
    std::this_thread::sleep_for(200ms);
  };
  // Three reads a pass, about every 24 ms; a loaded machine makes fewer.
  constexpr int kStream = 3 * 3;

  window->set_shown(false);  // started behind a lock screen
  ASSERT_TRUE(set_up(*shell));
  EXPECT_EQ(reads_during(300ms), 0) << "hidden from the start";

  window->set_shown(true);
  EXPECT_GE(reads_during(300ms), kStream) << "shown";

  shell->click("pause");
  EXPECT_GE(reads_during(300ms), kStream) << "paused";

  hide();
  EXPECT_EQ(reads_during(300ms), 0) << "hidden while paused";

  window->set_shown(true);
  shell->click("pause");
  EXPECT_GE(reads_during(300ms), kStream) << "shown and running again";

  hide();
  EXPECT_EQ(reads_during(300ms), 0) << "hidden while running";
}

}  // namespace
}  // namespace petalune::testing
