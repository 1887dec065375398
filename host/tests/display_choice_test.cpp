#include "core/display_choice.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace petalune {
namespace {

struct ChoiceCase {
  std::string name;
  Area window;
  std::vector<Area> displays;
  std::size_t primary;
  std::optional<std::size_t> expected;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) {
  *os << c.name;
}

// A laptop screen with a larger monitor to its right and one above it.
const Area kLaptop{0, 0, 1440, 900};
const Area kRight{1440, 0, 2560, 1440};
const Area kAbove{0, -1080, 1920, 1080};

class DisplayToCover : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(DisplayToCover, PicksTheDisplayHoldingMostOfTheWindowElseThePrimary) {
  const ChoiceCase& c = GetParam();
  EXPECT_EQ(display_to_cover(c.window, c.displays, c.primary), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Displays, DisplayToCover,
    ::testing::Values(
        // The overlay still covers its display after a change elsewhere.
        ChoiceCase{"covering_its_display", kRight, {kLaptop, kRight, kAbove}, 0, 1},
        // The display's resolution shrank: the old frame overhangs it.
        ChoiceCase{"overhanging_a_smaller_display", {0, 0, 1920, 1080}, {kLaptop}, 0, 0},
        // Spanning two displays after a rearrangement: the larger share wins,
        // wherever the window's corner is.
        ChoiceCase{"mostly_on_the_second", {1000, 0, 2560, 1440}, {kLaptop, kRight}, 0, 1},
        ChoiceCase{"mostly_on_the_first", {0, 0, 1800, 900}, {kLaptop, kRight}, 0, 0},
        // Its display was unplugged: the window is on none, so the primary.
        ChoiceCase{"on_no_display_goes_to_primary", {4000, 0, 2560, 1440}, {kLaptop, kAbove}, 0, 0},
        ChoiceCase{"primary_need_not_be_first", {4000, 0, 2560, 1440}, {kAbove, kLaptop}, 1, 1},
        // Touching edges share no area.
        ChoiceCase{"edge_contact_is_not_holding", {1440, 900, 100, 100}, {kLaptop, kAbove}, 1, 1},
        // An empty window holds nothing either.
        ChoiceCase{"empty_window", {100, 100, 0, 0}, {kRight, kLaptop}, 1, 1},
        // Equal shares: the primary display, else the earlier one.
        ChoiceCase{"tie_goes_to_primary", {1340, 0, 200, 900}, {kLaptop, kRight}, 1, 1},
        ChoiceCase{"tie_without_primary_goes_to_earlier",
                   {1340, 0, 200, 900},
                   {kAbove, kLaptop, kRight},
                   0,
                   1},
        ChoiceCase{"out_of_range_primary_is_first", {-5000, 0, 10, 10}, {kRight, kLaptop}, 7, 0},
        ChoiceCase{"no_display", {0, 0, 1920, 1080}, {}, 0, std::nullopt}),
    [](const auto& test_case) { return test_case.param.name; });

}  // namespace
}  // namespace petalune
