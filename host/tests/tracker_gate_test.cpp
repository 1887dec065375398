// The gate that holds the cursor tracker while the overlay is off the screen:
// a pass waits while hidden, and the pause after a pass ends the moment the
// overlay is hidden or shown again, not when its time is up.
#include "core/tracker_gate.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace petalune::testing {
namespace {

using namespace std::chrono_literals;

// Far longer than any test waits: a wait that ends was ended by the gate.
constexpr auto kForever = std::chrono::hours(1);
constexpr auto kGenerousWait = 10s;
// Long enough for a waiting thread to have gone to sleep on the gate.
constexpr auto kSettle = 100ms;

TEST(TrackerGate, HoldsAPassWhileTheOverlayIsHiddenAndLetsItGoWhenShown) {
  TrackerGate gate;
  gate.set_shown(false);
  auto pass = std::async(std::launch::async, [&] { gate.wait_until_shown(); });

  EXPECT_EQ(pass.wait_for(kSettle), std::future_status::timeout);
  gate.set_shown(true);
  EXPECT_EQ(pass.wait_for(kGenerousWait), std::future_status::ready);
  gate.wait_until_shown();  // shown: no wait at all
}

TEST(TrackerGate, ThePauseAfterAPassEndsAtOnceWhenTheOverlayIsHiddenOrShownAgain) {
  for (const bool shown_again : {false, true}) {
    SCOPED_TRACE(shown_again ? "hidden and shown again" : "hidden");
    TrackerGate gate;
    auto pause = std::async(std::launch::async, [&] { gate.pause_after_pass(kForever); });
    EXPECT_EQ(pause.wait_for(kSettle), std::future_status::timeout);

    gate.set_shown(false);
    if (shown_again)
      gate.set_shown(true);

    EXPECT_EQ(pause.wait_for(kGenerousWait), std::future_status::ready);
  }
}

TEST(TrackerGate, BeingToldAgainWhatItKnowsDoesNotCutThePauseShort) {
  TrackerGate gate;
  auto pause = std::async(std::launch::async, [&] { gate.pause_after_pass(200ms); });
  std::this_thread::sleep_for(20ms);
  gate.set_shown(true);  // a backend reports that it is still shown

  EXPECT_EQ(pause.wait_for(100ms), std::future_status::timeout);
  EXPECT_EQ(pause.wait_for(kGenerousWait), std::future_status::ready);
}

}  // namespace
}  // namespace petalune::testing
