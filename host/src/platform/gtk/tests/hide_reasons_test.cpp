// The overlay's reasons to be hidden: it is shown again only when the last
// one ends, and only the reports that change its visibility ask for a change.
#include "hide_reasons.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace petalune::gtk {
namespace {

struct Report {
  HideReason reason;
  bool holds;
  std::optional<bool> change;  // what set() gives back: the new visibility
};

struct SequenceCase {
  std::string name;
  std::vector<Report> reports;
};

class HideReasonsSequence : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(HideReasonsSequence, ChangesVisibilityOnlyAtTheFirstReasonAndAfterTheLast) {
  HideReasons reasons;
  bool shown = true;
  for (std::size_t i = 0; i < GetParam().reports.size(); ++i) {
    const Report& report = GetParam().reports[i];
    EXPECT_EQ(reasons.set(report.reason, report.holds), report.change) << "report " << i;
    shown = report.change.value_or(shown);
    EXPECT_EQ(reasons.shown(), shown) << "report " << i;
    EXPECT_EQ(reasons.holds(report.reason), report.holds) << "report " << i;
  }
}

constexpr auto kFull = HideReason::kFullScreenWindow;
constexpr auto kSaver = HideReason::kScreenSaver;
constexpr auto kLocked = HideReason::kSessionLocked;
constexpr auto kBlank = HideReason::kScreenBlanked;

INSTANTIATE_TEST_SUITE_P(
    Reports, HideReasonsSequence,
    ::testing::Values(
        SequenceCase{"OneReasonComesAndGoes", {{kFull, true, false}, {kFull, false, true}}},
        // Watchers report their state, not only its changes: repeats change nothing.
        SequenceCase{"RepeatedReportsAreNoChange",
                     {{kBlank, false, std::nullopt},
                      {kBlank, true, false},
                      {kBlank, true, std::nullopt},
                      {kBlank, false, true},
                      {kBlank, false, std::nullopt}}},
        // Locked over a full-screen video, the video ends first: still hidden
        // until the lock goes too.
        SequenceCase{"ShownOnlyWhenTheLastReasonEnds",
                     {{kFull, true, false},
                      {kLocked, true, std::nullopt},
                      {kFull, false, std::nullopt},
                      {kLocked, false, true}}},
        SequenceCase{"EndingInAnotherOrder",
                     {{kSaver, true, false},
                      {kBlank, true, std::nullopt},
                      {kLocked, true, std::nullopt},
                      {kSaver, false, std::nullopt},
                      {kBlank, false, std::nullopt},
                      {kLocked, false, true}}},
        // A reason that ends without having been reported changes nothing.
        SequenceCase{"AnEndWithoutAStartIsNoChange",
                     {{kFull, true, false}, {kSaver, false, std::nullopt}, {kFull, false, true}}}),
    [](const ::testing::TestParamInfo<SequenceCase>& param) { return param.param.name; });

TEST(HideReasons, StartsShown) {
  EXPECT_TRUE(HideReasons().shown());
}

}  // namespace
}  // namespace petalune::gtk
