#include "process/command_line.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace petalune::process {
namespace {

Result<LaunchRequest> parse(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "petalune");
  return parse_command_line(static_cast<int>(arguments.size()), arguments.data());
}

TEST(CommandLine, NoArgumentStartsTheProgramAndEachActionIsHandedOver) {
  Result<LaunchRequest> start = parse({});
  ASSERT_TRUE(start);
  EXPECT_TRUE(std::holds_alternative<StartProgram>(*start));

  for (const char* name : {"pause", "night", "quit"}) {
    Result<LaunchRequest> request = parse({(std::string("--action=") + name).c_str()});
    ASSERT_TRUE(request) << name << ": " << request.error().message;
    ASSERT_TRUE(std::holds_alternative<SendAction>(*request)) << name;
    EXPECT_EQ(std::get<SendAction>(*request).name, name);
  }

  Result<LaunchRequest> help = parse({"--help"});
  ASSERT_TRUE(help);
  EXPECT_TRUE(std::holds_alternative<ShowUsage>(*help));

  // What LaunchServices adds when Finder opens the bundle is not the user's.
  Result<LaunchRequest> from_finder = parse({"-psn_0_1234567"});
  ASSERT_TRUE(from_finder) << from_finder.error().message;
  EXPECT_TRUE(std::holds_alternative<StartProgram>(*from_finder));
  Result<LaunchRequest> quit = parse({"-psn_0_1234567", "--action=quit"});
  ASSERT_TRUE(quit) << quit.error().message;
  ASSERT_TRUE(std::holds_alternative<SendAction>(*quit));
  EXPECT_EQ(std::get<SendAction>(*quit).name, "quit");
}

TEST(CommandLine, AnythingElseIsRefusedWithItsName) {
  struct Case {
    std::vector<const char*> arguments;
    const char* named;
  };
  for (const Case& tried : {
           Case{{"--action=reset"}, "\"reset\""},
           // Menu ids that are not actions, and names that only look alike.
           Case{{"--action=mode_magic"}, "\"mode_magic\""},
           Case{{"--action=PAUSE"}, "\"PAUSE\""},
           Case{{"--action=pause "}, "\"pause \""},
           Case{{"--action="}, "\"\""},
           Case{{"--action"}, "\"--action\""},
           Case{{"pause"}, "\"pause\""},
           Case{{"--action=pause", "--action=quit"}, "one argument"},
           Case{{"-psn"}, "\"-psn\""},
       }) {
    Result<LaunchRequest> request = parse(tried.arguments);
    ASSERT_FALSE(request) << tried.arguments[0];
    EXPECT_NE(request.error().message.find(tried.named), std::string::npos)
        << request.error().message;
  }
}

}  // namespace
}  // namespace petalune::process
