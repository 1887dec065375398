/*
 * Runs check_event over a table of the host's event names and of malformed names and payloads, and
 * pins the exact text delivery_script produces for plain, escaped and non-ASCII payloads.
 */
#include "bridge/page_bridge.hpp"

#include <gtest/gtest.h>

namespace petalune::bridge {
namespace {

TEST(CheckEvent, AcceptsTheHostsEventsAndRefusesMalformedOnes) {
  struct Case {
    const char* name;
    const char* payload;
    bool ok;
  };
  // The refused rows cover an empty name, an upper-case letter, an underscore, a name carrying
  // script text, and payloads that are empty, a bare word, two values, stray code or a non-UTF-8
  // byte.
  const Case cases[] = {
      {"aruvel-paused-changed", "true", true},
      {"aruvel-mode-changed", "\"spark\"", true},
      {"aruvel-cursor-moved", "[12.5,-3]", true},
      {"aruvel-cursor-moved", "[null,4]", true},
      {"", "true", false},
      {"Aruvel-mode-changed", "\"spark\"", false},
      {"aruvel_mode", "\"spark\"", false},
      {"aruvel-mode-changed\");alert(1);(\"", "1", false},
      {"aruvel-mode-changed", "", false},
      {"aruvel-mode-changed", "spark", false},
      {"aruvel-mode-changed", "\"spark\" true", false},
      {"aruvel-mode-changed", "1); alert(1", false},
      {"aruvel-mode-changed", "\"\xff\"", false},  // not UTF-8
  };
  // The name and payload go into the failure message, so a broken row names itself.
  for (const Case& c : cases) {
    EXPECT_EQ(check_event(c.name, c.payload).ok(), c.ok) << c.name << " " << c.payload;
  }
}

TEST(DeliveryScript, CarriesThePayloadAsAStringLiteralForThePageToParse) {
  EXPECT_EQ(delivery_script("aruvel-paused-changed", "true"),
            R"js(__petaluneDeliver("aruvel-paused-changed","true");)js");
  // Quotes, backslashes and line breaks stay inside the literal.
  EXPECT_EQ(delivery_script("aruvel-mode-changed", R"("a\"b\\c\n")"),
            R"js(__petaluneDeliver("aruvel-mode-changed","\"a\\\"b\\\\c\\n\"");)js");
  // The UTF-8 bytes pass into the literal unescaped; only the quotes gain backslashes.
  EXPECT_EQ(delivery_script("aruvel-mode-changed", "\"\xe6\xa1\x9c\""),
            "__petaluneDeliver(\"aruvel-mode-changed\",\"\\\"\xe6\xa1\x9c\\\"\");");
}

}  // namespace
}  // namespace petalune::bridge
