// The about box's script: the exact text osascript runs, and quoting that
// keeps every text inside its string literal.
#include "about_applescript.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/about.hpp"

namespace petalune::macos {
namespace {

TEST(About, AppleScriptTextIsExact) {
  const std::string expected =
      R"(display dialog "Petalune\n\nQuennor - Thimbrel\nAIで遊ぶ、小さなデスクトップ演出アプリです。\n\n未署名配布版のため、環境によって起動に追加操作が必要な場合があります。" buttons {"OK"} default button "OK" with title "Petalune")";
  EXPECT_EQ(about_applescript(about_box()), expected);
}

TEST(About, AppleScriptQuotesTextsSoTheyCannotEndTheirLiteral) {
  const AboutBox box{"Say \"hi\"", {"a\\b", "c\"d"}, "O\"K"};
  EXPECT_EQ(
      about_applescript(box),
      R"(display dialog "a\\b\nc\"d" buttons {"O\"K"} default button "O\"K" with title "Say \"hi\"")");
}

TEST(About, OsascriptActivatesItselfBeforeTheDialog) {
  const std::vector<std::string> command = about_command(about_box());
  EXPECT_EQ(command, (std::vector<std::string>{"osascript", "-e", "activate", "-e",
                                               about_applescript(about_box())}));
}

}  // namespace
}  // namespace petalune::macos
