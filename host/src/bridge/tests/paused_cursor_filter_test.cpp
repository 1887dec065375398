// The filter that leaves out a paused page's repeated cursor reports: what it
// drops, and that the page's pointer ends up the same as with every report.
#include "bridge/paused_cursor_filter.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace petalune::bridge {
namespace {

constexpr const char* kCursor = "aruvel-cursor-moved";
constexpr const char* kPaused = "aruvel-paused-changed";

struct Step {
  std::string event;
  std::string payload;
  bool admitted;
};

void expect_steps(PausedCursorFilter& filter, const std::vector<Step>& steps) {
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(filter.admit(steps[i].event, steps[i].payload), steps[i].admitted)
        << "step " << i << ": " << steps[i].event << " " << steps[i].payload;
  }
}

TEST(PausedCursorFilter, DropsOnlyARestingPointerThePausedPageHasTakenTwice) {
  PausedCursorFilter filter;
  expect_steps(filter, {
                           // Running: a resting pointer is reported every time.
                           {kCursor, "[10,20]", true},
                           {kCursor, "[10,20]", true},
                           {kCursor, "[10,20]", true},
                           {kPaused, "true", true},
                           // The page already holds [10,20] with no movement.
                           {kCursor, "[10,20]", false},
                           {kCursor, "[10,20]", false},
                           // It moves: the new place twice, then nothing.
                           {kCursor, "[11,20]", true},
                           {kCursor, "[11,20]", true},
                           {kCursor, "[11,20]", false},
                           // Other events always go through.
                           {"aruvel-mode-changed", "\"magic\"", true},
                           {kPaused, "true", true},
                           {kCursor, "[11,20]", false},
                           // After the resume the next report goes through
                           // even though it repeats.
                           {kPaused, "false", true},
                           {kCursor, "[11,20]", true},
                           {kCursor, "[11,20]", true},
                       });
}

TEST(PausedCursorFilter, APauseMidMovementStillDeliversTheStopAndAFreshPageStartsOver) {
  PausedCursorFilter filter;
  expect_steps(filter, {
                           {kCursor, "[1,1]", true},
                           {kPaused, "true", true},
                           // Only once so far: the page still has velocity.
                           {kCursor, "[1,1]", true},
                           {kCursor, "[1,1]", false},
                       });
  filter.forget();  // the web process died; the reloaded page knows nothing
  expect_steps(filter, {
                           {kCursor, "[1,1]", true},
                           {kCursor, "[1,1]", true},
                           {kCursor, "[1,1]", true},  // the reload forgot the pause
                       });
}

// Off the screen the page draws no frames either: the same reports go.
TEST(PausedCursorFilter, AHiddenPageIsSparedLikeAPausedOneAndHiddenOutlastsAReload) {
  PausedCursorFilter filter;
  expect_steps(filter, {{kCursor, "[3,4]", true}, {kCursor, "[3,4]", true}});
  filter.set_hidden(true);
  expect_steps(filter, {{kCursor, "[3,4]", false}, {kCursor, "[3,5]", true}});
  filter.forget();  // reloaded while hidden: still hidden, but knows nothing
  expect_steps(filter, {
                           {kCursor, "[3,5]", true},
                           {kCursor, "[3,5]", true},
                           {kCursor, "[3,5]", false},
                           // A pause and its end while hidden: still hidden.
                           {kPaused, "true", true},
                           {kPaused, "false", true},
                           {kCursor, "[3,5]", true},
                           {kCursor, "[3,5]", true},
                           {kCursor, "[3,5]", false},
                       });
  // Back on the screen the next report goes through though it repeats, and
  // a running, shown page gets every report again.
  filter.set_hidden(false);
  expect_steps(filter,
               {{kCursor, "[3,5]", true}, {kCursor, "[3,5]", true}, {kCursor, "[3,5]", true}});
  // Shown again while still paused: paused alone keeps sparing it.
  expect_steps(filter, {{kPaused, "true", true}});
  filter.set_hidden(true);
  filter.set_hidden(false);
  expect_steps(filter,
               {{kCursor, "[3,5]", true}, {kCursor, "[3,5]", true}, {kCursor, "[3,5]", false}});
}

TEST(PausedCursorFilter, OnlyTheHostsOwnTrueCountsAsAPause) {
  for (const char* payload : {"1", "\"yes\"", "false", "null"}) {
    PausedCursorFilter filter;
    filter.admit(kPaused, payload);
    for (int i = 0; i < 4; ++i) {
      EXPECT_TRUE(filter.admit(kCursor, "[5,5]")) << payload;
    }
  }
}

// The page's pointer record as far as reports set it: the last position and
// the one before (its velocity is their difference).
struct PagePointer {
  std::string x = "centre";
  std::string previous = "centre";
  void take(const std::string& position) { previous = std::exchange(x, position); }
  bool operator==(const PagePointer&) const = default;
};

TEST(PausedCursorFilter, EveryFrameSeesThePointerItWouldHaveSeenWithEveryReport) {
  // Random walks of pauses, resumes, reloads and reports over few positions
  // (so that repeats are common): whenever the page is running, its pointer
  // record is the same as that of a page that got every report.
  std::mt19937 random(20261214);
  int dropped = 0;
  for (int walk = 0; walk < 200; ++walk) {
    PausedCursorFilter filter;
    PagePointer all;
    PagePointer filtered;
    bool paused = false;
    std::string latest;
    auto report = [&](const std::string& position) {
      all.take(position);
      if (filter.admit(kCursor, position)) {
        filtered.take(position);
      } else {
        ++dropped;
      }
    };
    for (int step = 0; step < 200; ++step) {
      const auto roll = random() % 20;
      if (roll == 0) {
        paused = !paused;
        filter.admit(kPaused, paused ? "true" : "false");
      } else if (roll == 1) {
        // The web process died: a fresh page is told the pause state and
        // the latest position again.
        all = filtered = PagePointer();
        filter.forget();
        if (paused) {
          filter.admit(kPaused, "true");
        }
        if (!latest.empty()) {
          report(latest);
        }
      } else {
        latest = "[" + std::to_string(random() % 3) + ",0]";
        report(latest);
      }
      if (!paused) {
        ASSERT_EQ(filtered, all) << "walk " << walk << " step " << step;
      }
    }
  }
  EXPECT_GT(dropped, 0);
}

}  // namespace
}  // namespace petalune::bridge
