// The strict reader and the writer of the settings text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings.hpp"
#include "settings_printing.hpp"

namespace petalune {
namespace {

using namespace std::string_literals;

// Differs from the defaults in every field, so a partly read file shows.
const AppSettings kStored{true, "magic", "play"};
const AppSettings kDefaults{};

struct ReadCase {
  const char* what;
  std::string text;
  AppSettings expected;
};

void expect_reads(const std::vector<ReadCase>& cases) {
  for (const ReadCase& c : cases) {
    EXPECT_EQ(parse_settings(c.text), c.expected) << c.what;
  }
}

TEST(ParseSettings, ReadsWellFormedValues) {
  expect_reads({
      {"object", R"({"night": true, "mode": "magic", "focus": "play"})", kStored},
      {"members in another order", R"({"focus":"play","night":true,"mode":"magic"})", kStored},
      {"array form", R"([true, "spark", "quiet"])", {true, "spark", "quiet"}},
      {"array form with night off",
       R"([false,"veridelle","normal"])",
       {false, "veridelle", "normal"}},
      {"white space of all four kinds around the value",
       " \t\r\n{\"night\": true, \"mode\": \"magic\", \"focus\": \"play\"} \t\r\n", kStored},
      {"blank lines after the object",
       "{\"night\": true, \"mode\": \"magic\", \"focus\": \"play\"}\n\n\r\n\n", kStored},
      {"escaped letter in the mode", R"({"night": true, "mode": "m\u0061gic", "focus": "play"})",
       kStored},
      {"escaped letter in a key", R"({"night": true, "m\u006fde": "magic", "focus": "play"})",
       kStored},
  });
}

TEST(ParseSettings, SkipsUnknownMembersWhateverTheirValue) {
  expect_reads({
      {"list of numbers",
       R"({"night": true, "mode": "magic", "extra": [1, 2.5, -3e2], "focus": "play"})", kStored},
      {"scalars of every kind",
       R"({"a": null, "b": 1, "c": "x", "d": false, "night": true, "mode": "magic", "focus": "play"})",
       kStored},
      {"nested object holding the known keys with wrong types",
       R"({"night": true, "mode": "magic", "focus": "play", "x": {"night": "no", "mode": 1}})",
       kStored},
      // Only the record's own keys must be unique; a skipped value is just JSON.
      {"repeated key inside a skipped object",
       R"({"night": true, "mode": "magic", "focus": "play", "x": {"k": 1, "k": 2}})", kStored},
      {"non-ASCII text",
       "{\"night\": true, \"mode\": \"magic\", \"focus\": \"play\", \"名\": \"桜\"}", kStored},
  });
}

TEST(ParseSettings, SkipsDeeplyNestedMembersWithoutExhaustingTheStack) {
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  EXPECT_EQ(
      parse_settings(R"({"night": true, "mode": "magic", "focus": "play", "deep": )" + deep + "}"),
      kStored);
  EXPECT_EQ(parse_settings(R"({"night": true, "mode": "magic", "focus": "play", "deep": )" +
                           std::string(200000, '[') + "}"),
            kDefaults);
}

TEST(ParseSettings, ReplacesOnlyTheUnknownTextWithItsDefault) {
  expect_reads({
      {"mode in capitals",
       R"({"night": true, "mode": "MAGIC", "focus": "play"})",
       {true, "aruvel", "play"}},
      {"focus with a capital",
       R"({"night": true, "mode": "magic", "focus": "Play"})",
       {true, "magic", "normal"}},
      {"mode with a space",
       R"({"night": true, "mode": " magic", "focus": "play"})",
       {true, "aruvel", "play"}},
      {"mode followed by an escaped NUL",
       R"({"night": true, "mode": "magic\u0000", "focus": "play"})",
       {true, "aruvel", "play"}},
      {"empty texts", R"({"night": true, "mode": "", "focus": ""})", {true, "aruvel", "normal"}},
      {"focus value used as mode", R"([true, "play", "magic"])", {true, "aruvel", "normal"}},
  });
}

TEST(ParseSettings, GivesAllDefaultsForAMissingRepeatedOrMistypedMember) {
  expect_reads({
      {"focus missing", R"({"night": true, "mode": "magic"})", kDefaults},
      {"empty object", "{}", kDefaults},
      {"night as the string true", R"({"night": "true", "mode": "magic", "focus": "play"})",
       kDefaults},
      {"night as a number", R"({"night": 1, "mode": "magic", "focus": "play"})", kDefaults},
      {"night null", R"({"night": null, "mode": "magic", "focus": "play"})", kDefaults},
      {"mode as a number", R"({"night": true, "mode": 2, "focus": "play"})", kDefaults},
      {"mode in a list", R"({"night": true, "mode": ["magic"], "focus": "play"})", kDefaults},
      {"focus as an object", R"({"night": true, "mode": "magic", "focus": {"v": "play"}})",
       kDefaults},
      {"mode twice with the same value",
       R"({"night": true, "mode": "magic", "mode": "magic", "focus": "play"})", kDefaults},
      {"night twice", R"({"night": true, "mode": "magic", "focus": "play", "night": true})",
       kDefaults},
      {"mode twice, once escaped",
       R"({"night": true, "mode": "magic", "mod\u0065": "spark", "focus": "play"})", kDefaults},
      {"an unknown key twice",
       R"({"night": true, "mode": "magic", "focus": "play", "x": 1, "x": 2})", kDefaults},
  });
}

TEST(ParseSettings, GivesAllDefaultsForAnArrayOfTheWrongShape) {
  expect_reads({
      {"two elements", R"([true, "spark"])", kDefaults},
      {"four elements", R"([true, "spark", "quiet", "extra"])", kDefaults},
      {"empty", "[]", kDefaults},
      {"wrong order", R"(["spark", true, "quiet"])", kDefaults},
      {"nested element", R"([[true], "spark", "quiet"])", kDefaults},
      {"night as a number", R"([1, "spark", "quiet"])", kDefaults},
  });
}

TEST(ParseSettings, GivesAllDefaultsForOtherTopLevelValues) {
  expect_reads({
      {"null", "null", kDefaults},
      {"number", "42", kDefaults},
      {"string", R"("magic")", kDefaults},
      {"boolean", "true", kDefaults},
  });
}

TEST(ParseSettings, GivesAllDefaultsForTextThatIsNotExactlyOneValue) {
  const std::string object = R"({"night": true, "mode": "magic", "focus": "play"})";
  expect_reads({
      {"empty text", "", kDefaults},
      {"white space only", " \t\r\n\n", kDefaults},
      {"two objects", object + "\n" + object, kDefaults},
      {"a comma after the object", object + ",", kDefaults},
      {"a word after the object", object + " x", kDefaults},
      {"a NUL byte after the object", object + "\0"s, kDefaults},
      {"a NUL byte and a second object", object + "\0"s + object, kDefaults},
      {"a NUL byte before the object", "\0"s + object, kDefaults},
      {"unterminated object", R"({"night": true, "mode": "magic", "focus": "play")", kDefaults},
      {"form feed is not JSON white space", "\f" + object, kDefaults},
      {"no-break space is not JSON white space", "\xC2\xA0" + object, kDefaults},
  });
}

TEST(ParseSettings, GivesAllDefaultsForSyntaxOutsideStrictJson) {
  const std::string object = R"({"night": true, "mode": "magic", "focus": "play"})";
  expect_reads({
      {"byte-order mark", "\xEF\xBB\xBF" + object, kDefaults},
      {"byte-order mark after white space", " \xEF\xBB\xBF" + object, kDefaults},
      {"line comment after the value", object + " // saved", kDefaults},
      {"block comment before the value", "/* saved */ " + object, kDefaults},
      {"block comment between members",
       R"({"night": true, /* x */ "mode": "magic", "focus": "play"})", kDefaults},
      {"trailing comma in the object", R"({"night": true, "mode": "magic", "focus": "play",})",
       kDefaults},
      {"trailing comma in the array", R"([true, "spark", "quiet",])", kDefaults},
      {"single quotes", R"({'night': true, 'mode': 'magic', 'focus': 'play'})", kDefaults},
      {"unquoted key", R"({night: true, "mode": "magic", "focus": "play"})", kDefaults},
      {"raw tab inside a string", "{\"night\": true, \"mode\": \"ma\tgic\", \"focus\": \"play\"}",
       kDefaults},
      {"NaN in a skipped member", R"({"night": true, "mode": "magic", "focus": "play", "x": NaN})",
       kDefaults},
      {"leading zero in a skipped member",
       R"({"night": true, "mode": "magic", "focus": "play", "x": 01})", kDefaults},
  });
}

TEST(ParseSettings, GivesAllDefaultsForInvalidUtf8Anywhere) {
  auto with_extra = [](const std::string& extra_value) {
    return R"({"night": true, "mode": "magic", "focus": "play", "x": ")" + extra_value + "\"}";
  };
  expect_reads({
      {"stray continuation byte in a skipped member", with_extra("a\x80z"), kDefaults},
      {"overlong slash in a skipped member", with_extra("\xC0\xAF"), kDefaults},
      {"encoded surrogate in a skipped member", with_extra("\xED\xA0\x80"), kDefaults},
      {"beyond U+10FFFF in a skipped member", with_extra("\xF4\x90\x80\x80"), kDefaults},
      {"Latin-1 byte in the mode", "{\"night\": true, \"mode\": \"m\xE4gic\", \"focus\": \"play\"}",
       kDefaults},
      {"Latin-1 byte in a key",
       "{\"night\": true, \"mode\": \"magic\", \"focus\": \"play\", \"\xE9\": 1}", kDefaults},
      {"truncated sequence at the end of a string", with_extra("\xE6\xA1"), kDefaults},
      {"invalid byte after the value",
       R"({"night": true, "mode": "magic", "focus": "play"})"
       "\n\xFF",
       kDefaults},
  });
}

TEST(ParseSettingsStrictly, TellsAnAcceptedTextFromOneThatFallsBackToTheDefaults) {
  // Accepted texts come back exactly as written, unknown values included:
  // normalising them is a separate step.
  EXPECT_EQ(parse_settings_strictly(R"({"night": true, "mode": "MAGIC", "focus": "loud"})"),
            (AppSettings{true, "MAGIC", "loud"}));
  EXPECT_EQ(parse_settings_strictly(R"([false, "m\u0061gic", ""])"),
            (AppSettings{false, "magic", ""}));
  // A refused text is told apart even when it looks like the defaults.
  for (const char* refused :
       {"", "{}", R"({"night": false, "mode": "aruvel"})", R"([false, "aruvel", "normal", 1])",
        "\xEF\xBB\xBF[false, \"aruvel\", \"normal\"]"})
    EXPECT_EQ(parse_settings_strictly(refused), std::nullopt) << refused;
}

TEST(SettingsValues, AcceptOnlyTheExactTexts) {
  for (const Choice& mode : kModes)
    EXPECT_TRUE(is_known_mode(mode.name)) << mode.name;
  for (const char* mode : {"", "Magic", "magic ", "quiet"})
    EXPECT_FALSE(is_known_mode(mode)) << mode;
  EXPECT_FALSE(is_known_mode("magic\0"s));

  for (const Choice& focus : kFocuses)
    EXPECT_TRUE(is_known_focus(focus.name)) << focus.name;
  for (const char* focus : {"", "Normal", " play", "spark"})
    EXPECT_FALSE(is_known_focus(focus)) << focus;
}

TEST(FormatSettings, WritesTheDefaultsAsFiveLinesOf61Bytes) {
  const std::string text = format_settings(AppSettings{});
  EXPECT_EQ(text,
            "{\n"
            "  \"night\": false,\n"
            "  \"mode\": \"aruvel\",\n"
            "  \"focus\": \"normal\"\n"
            "}");
  EXPECT_EQ(text.size(), 61u);
}

TEST(FormatSettings, ReadsBackEveryAcceptedRecord) {
  for (bool night : {false, true}) {
    for (const char* mode : {"aruvel", "magic", "spark", "veridelle"}) {
      for (const char* focus : {"quiet", "normal", "play"}) {
        const AppSettings settings{night, mode, focus};
        EXPECT_EQ(parse_settings(format_settings(settings)), settings);
      }
    }
  }
  EXPECT_EQ(format_settings({true, "spark", "play"}),
            "{\n  \"night\": true,\n  \"mode\": \"spark\",\n  \"focus\": \"play\"\n}");
}

TEST(FormatSettings, EscapesTextsAsJsonStrings) {
  // Only accepted values are ever saved, but the file must stay readable JSON
  // whatever the record holds.
  const AppSettings odd{false, "a\"b\\c\nd", "\x01\xFF"};
  const std::string text = format_settings(odd);
  EXPECT_EQ(text,
            "{\n  \"night\": false,\n  \"mode\": \"a\\\"b\\\\c\\nd\",\n  \"focus\": "
            "\"\\u0001\xEF\xBF\xBD\"\n}");
  // Well-formed: the reader takes it and normalises the unknown texts.
  EXPECT_EQ(parse_settings(text), AppSettings{});
  EXPECT_EQ(parse_settings(format_settings({true, "a\"b", "play"})),
            (AppSettings{true, "aruvel", "play"}));
}

}  // namespace
}  // namespace petalune
