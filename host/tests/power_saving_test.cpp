// Saving power: when the page is told to draw every other frame, and that it
// is told only when that changes.
#include "core/power_saving.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_shell.hpp"

namespace petalune::testing {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

TEST(PowerSaving, OnBatteryOrAPowerSavingProfileSavesPower) {
  EXPECT_FALSE(saves_power({.on_battery = false, .power_saver = false}));
  EXPECT_TRUE(saves_power({.on_battery = true, .power_saver = false}));
  EXPECT_TRUE(saves_power({.on_battery = false, .power_saver = true}));
  EXPECT_TRUE(saves_power({.on_battery = true, .power_saver = true}));
}

struct Step {
  PowerState report;
  std::vector<std::string> sent;  // payloads of "aruvel-power-saving-changed"
};

std::vector<std::string> power_payloads(const FakeWindow& window) {
  std::vector<std::string> payloads;
  for (const SentEvent& event : window.sent()) {
    if (event.name == "aruvel-power-saving-changed")
      payloads.push_back(event.payload);
  }
  return payloads;
}

// The page starts at full rate: it hears nothing until that is wrong, and
// then only of each change, however many reports repeat it.
TEST(PowerSaving, ThePageIsToldOfEachChangeOnly) {
  const std::vector<std::vector<Step>> runs = {
      {{{false, false}, {}},
       {{false, false}, {}},
       {{true, false}, {"true"}},
       {{true, true}, {}},
       {{false, true}, {}},
       {{false, false}, {"false"}},
       {{false, true}, {"true"}}},
      // Started on battery.
      {{{true, false}, {"true"}}, {{true, false}, {}}, {{false, false}, {"false"}}},
  };
  for (const auto& run : runs) {
    FakeShell shell;
    follow_power_state(shell, shell.main_window);
    ASSERT_TRUE(shell.power_changed);
    std::vector<std::string> expected;
    for (const Step& step : run) {
      shell.power_changed(step.report);
      expected.insert(expected.end(), step.sent.begin(), step.sent.end());
      EXPECT_THAT(power_payloads(*shell.main_window), ElementsAreArray(expected))
          << "after on_battery " << step.report.on_battery << ", power_saver "
          << step.report.power_saver;
    }
  }
}

TEST(PowerSaving, ASendThatFailsIsMadeAgainAtTheNextReport) {
  FakeShell shell;
  follow_power_state(shell, shell.main_window);
  shell.main_window->failing = {"send"};
  shell.power_changed({.on_battery = true});
  EXPECT_THAT(shell.main_window->sent(), IsEmpty());

  shell.main_window->failing.clear();
  shell.power_changed({.on_battery = true});
  EXPECT_THAT(power_payloads(*shell.main_window), ElementsAreArray({"true"}));
}

}  // namespace
}  // namespace petalune::testing
