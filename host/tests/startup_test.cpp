// Start-up: the set-up step's order, the window actions whose failures are
// dropped, and the failures that abort the process.
#include "core/run.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/windows_ready.hpp"
#include "fakes/fake_shell.hpp"
#include "support/installed_shell.hpp"
#include "support/temp_folder.hpp"

namespace petalune::testing {
namespace {

using ::testing::AllOf;
using ::testing::ContainsRegex;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr std::chrono::seconds kGenerousWait{10};

// The set-up step starts the cursor tracker, which runs until the process
// ends, so the shells of these tests are never freed.
FakeShell& lasting_shell(const std::filesystem::path& root) {
  auto* shell = new FakeShell;
  install_into(*shell, root);
  return *shell;
}

// The call log without the entries of the background threads (the tracker's
// reads and every send), which interleave with the set-up step at random.
std::vector<std::string> set_up_calls(const FakeShell& shell) {
  static const std::set<std::string> background{"shell.cursor_position", "window.outer_position",
                                                "window.scale_factor"};
  std::vector<std::string> calls;
  for (const auto& entry : shell.log.entries()) {
    if (!background.count(entry) && entry.rfind("window.send ", 0) != 0)
      calls.push_back(entry);
  }
  return calls;
}

std::vector<std::string> first(const std::vector<std::string>& calls, std::size_t n) {
  return {calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(std::min(n, calls.size()))};
}

TEST(SetUp, PreparesTheOverlayStartsTheTrackerThenBuildsTheStatusItem) {
  TempFolder folder;
  FakeShell& shell = lasting_shell(folder.path());
  shell.main_window->display = Display{"DP-1", {-1440, 0}, {2880, 1800}, 2.0};
  std::shared_ptr<FakeWindow> window = shell.main_window;

  ASSERT_TRUE(set_up(shell));

  const std::vector<std::string> calls = set_up_calls(shell);
  // The tray comes last; it starts by loading the settings its menu shows.
  EXPECT_THAT(first(calls, 12),
              ElementsAre("shell.set_activation_policy accessory", "shell.window main",
                          "window.set_ignore_mouse true", "window.set_shadow false",
                          "window.set_visible_on_all_workspaces true", "window.current_display",
                          "window.set_position -1440,0", "window.set_size 2880x1800",
                          "window.watch_displays", "shell.watch_power", "window.watch_shown",
                          "shell.config_dir"));
  EXPECT_EQ(calls.back(), "shell.set_menu_handler");
  EXPECT_TRUE(shell.has_status_item());
  // The tracker runs: besides the three start-up settings, cursor positions arrive.
  ASSERT_TRUE(window->wait_for_sent(4, kGenerousWait));
  EXPECT_THAT(window->sent(), ::testing::Contains(::testing::Field(
                                  &SentEvent::name, std::string("aruvel-cursor-moved"))));
}

struct WindowActionCase {
  std::string name;
  std::set<std::string> failing_window_actions;
  bool policy_fails;
  std::optional<Display> display;
  bool display_query_fails;
  std::vector<std::string> expected_actions;
};

void PrintTo(const WindowActionCase& c, std::ostream* os) {
  *os << c.name;
}

const std::vector<std::string> kFixedActions{
    "window.set_ignore_mouse true", "window.set_shadow false",
    "window.set_visible_on_all_workspaces true", "window.current_display"};

std::vector<std::string> with_fixed(std::vector<std::string> more) {
  std::vector<std::string> all = kFixedActions;
  all.insert(all.end(), more.begin(), more.end());
  all.push_back("window.watch_displays");
  all.push_back("window.watch_shown");
  return all;
}

class WindowActions : public ::testing::TestWithParam<WindowActionCase> {};

TEST_P(WindowActions, FailuresAndMissingDisplaysAreDroppedAndStartUpCompletes) {
  const WindowActionCase& c = GetParam();
  TempFolder folder;
  FakeShell& shell = lasting_shell(folder.path());
  shell.main_window->failing = c.failing_window_actions;
  shell.main_window->display = c.display;
  shell.main_window->display_query_fails = c.display_query_fails;
  if (c.policy_fails)
    shell.failing.insert("set_activation_policy");
  std::shared_ptr<FakeWindow> window = shell.main_window;

  const Status result = set_up(shell);

  ASSERT_TRUE(result) << result.error().message;
  std::vector<std::string> actions;
  for (const auto& call : set_up_calls(shell)) {
    if (call.rfind("window.", 0) == 0)
      actions.push_back(call);
  }
  EXPECT_THAT(actions, ElementsAreArray(c.expected_actions));
  EXPECT_TRUE(shell.has_status_item());
  EXPECT_TRUE(shell.menu_handler());
  ASSERT_TRUE(window->wait_for_sent(4, kGenerousWait));
}

INSTANTIATE_TEST_SUITE_P(
    SetUp, WindowActions,
    ::testing::Values(
        WindowActionCase{
            "NoDisplayKeepsTheConfiguredFrame", {}, false, std::nullopt, false, with_fixed({})},
        WindowActionCase{"DisplayQueryFails", {}, false, Display{}, true, with_fixed({})},
        WindowActionCase{"FailedMoveStillResizes",
                         {"set_position"},
                         false,
                         Display{"HDMI-1", {1920, 0}, {1280, 1024}, 1.0},
                         false,
                         with_fixed({"window.set_position 1920,0", "window.set_size 1280x1024"})},
        WindowActionCase{"EveryActionFails",
                         {"set_ignore_mouse", "set_shadow", "set_visible_on_all_workspaces",
                          "set_position", "set_size"},
                         true,
                         Display{"eDP-1", {0, 0}, {2880, 1800}, 2.0},
                         false,
                         with_fixed({"window.set_position 0,0", "window.set_size 2880x1800"})}),
    [](const auto& test_case) { return test_case.param.name; });

// The window system reports a change of the displays: the overlay is laid
// over the display it should now cover, position first, and a change that
// leaves no display, or a failed query, leaves the frame alone.
TEST(SetUp, LaysTheOverlayOverItsDisplayAgainWhenTheDisplaysChange) {
  TempFolder folder;
  FakeShell& shell = lasting_shell(folder.path());
  shell.main_window->display = Display{"eDP-1", {0, 0}, {2880, 1800}, 2.0};
  std::shared_ptr<FakeWindow> window = shell.main_window;
  ASSERT_TRUE(set_up(shell));
  ASSERT_TRUE(window->displays_changed);

  const auto window_calls_during = [&](const std::function<void()>& change) {
    const std::size_t before = set_up_calls(shell).size();
    change();
    const std::vector<std::string> calls = set_up_calls(shell);
    return std::vector<std::string>(calls.begin() + static_cast<std::ptrdiff_t>(before),
                                    calls.end());
  };

  // A new resolution, then a move to a monitor left of the main display.
  window->display = Display{"eDP-1", {0, 0}, {2560, 1600}, 2.0};
  EXPECT_THAT(window_calls_during(window->displays_changed),
              ElementsAre("window.current_display", "window.set_position 0,0",
                          "window.set_size 2560x1600"));
  window->display = Display{"HDMI-1", {-1920, 0}, {1920, 1080}, 1.0};
  EXPECT_THAT(window_calls_during(window->displays_changed),
              ElementsAre("window.current_display", "window.set_position -1920,0",
                          "window.set_size 1920x1080"));

  window->display = std::nullopt;
  EXPECT_THAT(window_calls_during(window->displays_changed), ElementsAre("window.current_display"));
  window->display_query_fails = true;
  EXPECT_THAT(window_calls_during(window->displays_changed), ElementsAre("window.current_display"));
}

// A shell builder for run() that hands out a prepared fake and remembers it.
struct Builder {
  std::function<void(FakeShell&)> prepare;
  FakeShell** built = nullptr;

  Result<std::unique_ptr<Shell>> operator()(const AppConfig& config) const {
    auto shell = std::make_unique<FakeShell>();
    shell->log.add("builder " + std::string(config.identifier) + " " +
                   std::string(config.windows[0].label));
    prepare(*shell);
    if (built)
      *built = shell.get();
    return std::unique_ptr<Shell>(std::move(shell));
  }
};

TEST(Run, SetsUpWhenTheLoopIsReadyAndExitsWithTheLoopsCode) {
  TempFolder folder;
  FakeShell* shell = nullptr;
  const Builder builder{[&](FakeShell& fake) {
                          install_into(fake, folder.path());
                          fake.exit_code = 7;
                        },
                        &shell};

  try {
    run(builder);
  } catch (const ExitCalled& exit) {
    EXPECT_EQ(exit.code, 7);
  }

  // run keeps the shell for the threads that outlive it.
  ASSERT_NE(shell, nullptr);
  const std::vector<std::string> calls = set_up_calls(*shell);
  EXPECT_THAT(first(calls, 3), ElementsAre("builder com.petalune main", "shell.run",
                                           "shell.set_activation_policy accessory"));
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[calls.size() - 2], "shell.set_menu_handler");
  EXPECT_EQ(calls.back(), "shell.exit 7");
  EXPECT_TRUE(shell->has_status_item());
}

// Death tests run in a fresh copy of the test program, away from the
// detached threads of the other tests.
class StartUpDeathTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(StartUpDeathTest, AShellThatCannotBeBuiltAborts) {
  const ShellBuilder failing = [](const AppConfig&) -> Result<std::unique_ptr<Shell>> {
    return Error{"no display server"};
  };
  EXPECT_DEATH(run(failing), "running the application.*no display server");
}

TEST_F(StartUpDeathTest, WindowsThatWereNotCreatedAbort) {
  const Builder builder{[](FakeShell& fake) {
    fake.windows_created = Error{"web view could not be made"};
    fake.log.echo_to_stderr = true;
  }};
  EXPECT_DEATH(run(builder), AllOf(HasSubstr("shell.run\nFailed to setup app: "
                                             "web view could not be made"),
                                   Not(HasSubstr("set_activation_policy"))));
}

TEST_F(StartUpDeathTest, NoMainWindowAbortsBeforeTheTrackerAndTheStatusItem) {
  EXPECT_DEATH(
      {
        FakeShell shell;
        shell.main_window = nullptr;
        shell.log.echo_to_stderr = true;
        ignore(set_up(shell));
      },
      AllOf(HasSubstr("shell.set_activation_policy accessory\n"
                      "shell.window main\n"
                      "no window labelled \"main\""),
            Not(HasSubstr("cursor_position")), Not(HasSubstr("create_menu")),
            Not(HasSubstr("create_status_item"))));
}

TEST_F(StartUpDeathTest, AFailingStatusItemAbortsAfterTheOverlayIsSetUp) {
  const Builder builder{[](FakeShell& fake) {
    fake.config = std::nullopt;
    fake.failing.insert("decode_png");
    fake.main_window->display = Display{"DP-1", {0, 0}, {1920, 1080}, 1.0};
    fake.log.echo_to_stderr = true;
  }};
  EXPECT_DEATH(run(builder),
               ContainsRegex("window\\.set_size 1920x1080\n(.|\n)*shell\\.decode_png(.|\n)*"
                             "Failed to setup app: decode_png failed"));
}

}  // namespace
}  // namespace petalune::testing
