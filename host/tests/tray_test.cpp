// create_tray: the menu built from the stored settings, the icon's place, the
// status item, the delayed send of the loaded settings and the failures that
// stop the start-up.
#include "core/tray.hpp"

#include "core/icon_path.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "fakes/fake_shell.hpp"
#include "support/installed_shell.hpp"
#include "support/temp_folder.hpp"

namespace petalune::testing {
namespace {

namespace fs = std::filesystem;
using Kind = FakeShell::Entry::Kind;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr std::chrono::seconds kGenerousWait{10};

struct ExpectedEntry {
  Kind kind;
  std::string id;
  std::string label;
  bool enabled;
  bool checked;
};

struct StoredCase {
  std::string name;
  std::optional<std::string> stored;  // nullopt: no settings file
  std::string night_label;
  std::string marked_mode;
  std::string marked_focus;
};

// The whole menu, top to bottom, for the given stored choices.
std::vector<ExpectedEntry> expected_menu(const StoredCase& c) {
  auto check = [&](std::string id, std::string label) {
    const bool marked = id == c.marked_mode || id == c.marked_focus;
    return ExpectedEntry{Kind::check, std::move(id), std::move(label), true, marked};
  };
  const ExpectedEntry separator{Kind::separator, "", "", true, false};
  return {
      {Kind::item, "brand", "Quennor - Thimbrel", false, false},
      separator,
      {Kind::item, "controls_label", "操作", false, false},
      {Kind::item, "pause", "停止", true, false},
      {Kind::item, "night", c.night_label, true, false},
      separator,
      {Kind::item, "mode_label", "モードを選択", false, false},
      check("mode_aruvel", "ARUVEL"),
      check("mode_magic", "Magic"),
      check("mode_spark", "Spark"),
      check("mode_veridelle", "Veridelle"),
      separator,
      {Kind::item, "focus_label", "演出の強さ", false, false},
      check("focus_quiet", "控えめ"),
      check("focus_normal", "標準"),
      check("focus_play", "遊びすぎ"),
      separator,
      {Kind::item, "reset", "設定を初期化", true, false},
      {Kind::item, "site", "Quennorを開く", true, false},
      {Kind::item, "about", "このアプリについて", true, false},
      separator,
      {Kind::item, "quit", "終了", true, false},
  };
}

void PrintTo(const StoredCase& c, std::ostream* os) {
  *os << c.name;
}

class MenuFromStoredSettings : public ::testing::TestWithParam<StoredCase> {};

TEST_P(MenuFromStoredSettings, BuildsAllEntriesInOrderWithTheStoredChoicesMarked) {
  const StoredCase& c = GetParam();
  TempFolder folder;
  FakeShell shell;
  install_into(shell, folder.path());
  shell.main_window = nullptr;  // no delayed send to outlive the test
  if (c.stored)
    write_file(settings_file(folder.path()), *c.stored);

  ASSERT_TRUE(create_tray(shell));

  const std::vector<FakeShell::Entry> menu = shell.appended_entries();
  const std::vector<ExpectedEntry> expected = expected_menu(c);
  ASSERT_EQ(menu.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i + 1) + " " + expected[i].id);
    EXPECT_EQ(menu[i].kind, expected[i].kind);
    if (expected[i].kind == Kind::separator)
      continue;
    EXPECT_EQ(menu[i].id, expected[i].id);
    EXPECT_EQ(menu[i].label, expected[i].label);
    EXPECT_EQ(menu[i].enabled, expected[i].enabled);
    EXPECT_EQ(menu[i].checked, expected[i].checked);
  }
  // Loading never writes: the file is left exactly as it was found.
  EXPECT_EQ(read_file(settings_file(folder.path())), c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Tray, MenuFromStoredSettings,
    ::testing::Values(
        StoredCase{"NoFile", std::nullopt, "夜桜背景を表示", "mode_aruvel", "focus_normal"},
        StoredCase{"NightVeridelleQuiet",
                   R"({"night": true, "mode": "veridelle", "focus": "quiet"})", "夜桜背景を隠す",
                   "mode_veridelle", "focus_quiet"},
        StoredCase{"SparkPlay", R"({"night": false, "mode": "spark", "focus": "play"})",
                   "夜桜背景を表示", "mode_spark", "focus_play"},
        StoredCase{"UnknownModeFallsBack", R"({"night": true, "mode": "MAGIC", "focus": "play"})",
                   "夜桜背景を隠す", "mode_aruvel", "focus_play"},
        StoredCase{"Malformed", "{\"night\": true,", "夜桜背景を表示", "mode_aruvel",
                   "focus_normal"}),
    [](const auto& test_case) { return test_case.param.name; });

TEST(Tray, ShowsTheStatusItemWithItsMenuIconAndTooltipThenInstallsTheHandler) {
  TempFolder folder;
  FakeShell shell;
  install_into(shell, folder.path());
  shell.main_window = nullptr;

  ASSERT_TRUE(create_tray(shell));

  ASSERT_TRUE(shell.has_status_item());
  EXPECT_EQ(shell.status_item()->tooltip, "Petalune by Quennor - Thimbrel");
  EXPECT_EQ(shell.status_item()->icon.width, 1u);
  EXPECT_THAT(shell.decoded, ElementsAre(folder.path() / "resources" / "icons" / "icon.png"));
  // The status item shows the menu that was made and filled.
  const auto menus = shell.log.matching("shell.create_menu");
  EXPECT_EQ(menus.size(), 1u);
  EXPECT_EQ(shell.status_item()->menu, (MenuId{1}));
  EXPECT_TRUE(shell.menu_handler());
  // The handler is installed last, after the status item exists.
  EXPECT_EQ(shell.log.entries().back(), "shell.set_menu_handler");
}

// Where the icon is looked for, in order: the resource folder, two folders
// above the executable's folder, the working folder.
struct IconCase {
  std::string name;
  bool in_resources;
  bool beside_app;
  bool executable_through_link;
  std::string expected;  // relative to the temporary folder, or the bare relative path
  bool expected_is_relative;
};

void PrintTo(const IconCase& c, std::ostream* os) {
  *os << c.name;
}

class IconChoice : public ::testing::TestWithParam<IconCase> {};

TEST_P(IconChoice, PicksTheFirstCandidateThatExists) {
  const IconCase& c = GetParam();
  TempFolder folder;
  const fs::path root = folder.path();
  FakeShell shell;
  shell.main_window = nullptr;
  shell.config = root / "config";
  shell.resources = root / "resources";
  fs::create_directories(root / "resources");
  fs::create_directories(root / "app" / "build" / "bin");
  shell.executable = root / "app" / "build" / "bin" / "petalune";
  if (c.executable_through_link) {
    fs::create_directory_symlink(root / "app", root / "linked");
    shell.executable = root / "linked" / "build" / "bin" / "petalune";
  }
  if (c.in_resources)
    write_file(root / "resources" / "icons" / "icon.png", "A");
  if (c.beside_app)
    write_file(root / "app" / "icons" / "icon.png", "B");

  // The relative candidate is opened against the working folder.
  const fs::path working = root / "work";
  write_file(working / "icons" / "icon.png", "C");
  const fs::path previous = fs::current_path();
  fs::current_path(working);
  const Status created = create_tray(shell);
  fs::current_path(previous);

  ASSERT_TRUE(created) << created.error().message;
  const fs::path expected = c.expected_is_relative ? fs::path(c.expected) : root / c.expected;
  EXPECT_THAT(shell.decoded, ElementsAre(expected));
  if (!c.expected_is_relative) {
    EXPECT_TRUE(shell.decoded.front().is_absolute());
  }
}

INSTANTIATE_TEST_SUITE_P(Tray, IconChoice,
                         ::testing::Values(IconCase{"ResourceFolderWinsOverTheOthers", true, true,
                                                    false, "resources/icons/icon.png", false},
                                           IconCase{"BesideTheAppResolvedWithoutDotDot", false,
                                                    true, false, "app/icons/icon.png", false},
                                           IconCase{"BesideTheAppResolvedThroughLinks", false, true,
                                                    true, "app/icons/icon.png", false},
                                           IconCase{"NeitherGivesTheRelativePath", false, false,
                                                    false, "icons/icon.png", true}),
                         [](const auto& test_case) { return test_case.param.name; });

// A link at the installed place counts as an entry even when it leads nowhere:
// the icon that ships with the application is never passed over for another.
TEST(IconPath, ADanglingLinkInTheResourceFolderIsStillChosen) {
  TempFolder folder;
  const fs::path root = folder.path();
  fs::create_directories(root / "resources" / "icons");
  fs::create_symlink(root / "nowhere.png", root / "resources" / "icons" / "icon.png");
  write_file(root / "app" / "icons" / "icon.png", "B");

  EXPECT_EQ(choose_icon_path(root / "resources", root / "app" / "build" / "bin" / "petalune"),
            root / "resources" / "icons" / "icon.png");
}

// Every failure of the menu, the icon or the status item ends create_tray with
// that error; no status item or handler is left, and nothing is sent later.
struct FailureCase {
  std::string name;
  std::string failing;     // fake shell operation that fails, or empty
  bool no_resources;       // the resource folder cannot be had
  bool no_executable;      // the executable's path cannot be had
  bool no_icon_anywhere;   // none of the three candidates exists
  std::string error_part;  // part of the returned error
  bool status_item_made;   // the failure comes after the item was asked for
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class TrayFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(TrayFailure, ReturnsTheErrorAndLeavesNoStatusItem) {
  const FailureCase& c = GetParam();
  TempFolder folder;
  FakeShell shell;
  install_into(shell, folder.path());
  if (!c.failing.empty())
    shell.failing.insert(c.failing);
  if (c.no_resources)
    shell.resources = Error{"no resource folder"};
  if (c.no_executable)
    shell.executable = Error{"no executable path"};
  if (c.no_icon_anywhere)
    fs::remove_all(folder.path() / "resources");

  const Status created = create_tray(shell);

  ASSERT_FALSE(created);
  EXPECT_THAT(created.error().message, HasSubstr(c.error_part));
  EXPECT_FALSE(shell.has_status_item());
  EXPECT_FALSE(shell.menu_handler());
  // The overlay is never looked up, so no delayed send was started.
  EXPECT_THAT(shell.log.matching("shell.window"), ::testing::IsEmpty());
  if (!c.status_item_made) {
    EXPECT_THAT(shell.log.matching("shell.create_status_item"), ::testing::IsEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tray, TrayFailure,
    ::testing::Values(
        FailureCase{"Menu", "create_menu", false, false, false, "create_menu failed", false},
        FailureCase{"Item", "create_item", false, false, false, "create_item failed", false},
        FailureCase{"CheckItem", "create_check_item", false, false, false,
                    "create_check_item failed", false},
        FailureCase{"Separator", "create_separator", false, false, false, "create_separator failed",
                    false},
        FailureCase{"Append", "append", false, false, false, "append failed", false},
        FailureCase{"ResourceFolder", "", true, false, false, "no resource folder", false},
        FailureCase{"ExecutablePath", "", false, true, false, "no executable path", false},
        FailureCase{"Decode", "decode_png", false, false, false, "decode_png failed", false},
        FailureCase{"NoIconAnywhere", "", false, false, true, "icons/icon.png", false},
        FailureCase{"StatusItem", "create_status_item", false, false, false,
                    "create_status_item failed", true}),
    [](const auto& test_case) { return test_case.param.name; });

TEST(Tray, SendsTheSettingsAsLoadedToTheOverlayAfterADelay) {
  TempFolder folder;
  FakeShell shell;
  install_into(shell, folder.path());
  write_file(settings_file(folder.path()),
             R"({"night": true, "mode": "veridelle", "focus": "quiet"})");
  // The delayed sender holds the window, which shares the log, so it may
  // outlive this test safely.
  std::shared_ptr<FakeWindow> window = shell.main_window;

  ASSERT_TRUE(create_tray(shell));
  // A command given before the delayed send is followed by the loaded values,
  // not by the current ones.
  shell.click("mode_magic");

  ASSERT_TRUE(window->wait_for_sent(4, kGenerousWait));
  std::vector<SentEvent> sent = window->sent();
  const SentEvent from_command{"aruvel-mode-changed", "\"magic\""};
  std::erase(sent, from_command);
  EXPECT_THAT(sent, ElementsAre(SentEvent{"aruvel-night-changed", "true"},
                                SentEvent{"aruvel-mode-changed", "\"veridelle\""},
                                SentEvent{"aruvel-focus-changed", "\"quiet\""}));
  EXPECT_EQ(window->sent().size(), 4u);
}

// An action that waited for the program to start (sent while the overlay
// process restarted) must not be undone on the page by the delayed send of
// the loaded settings, so actions are taken only after that send.
TEST(Tray, LauncherActionsAreTakenOnceThePageHasItsStoredSettings) {
  TempFolder folder;
  FakeShell shell;
  install_into(shell, folder.path());
  std::shared_ptr<FakeWindow> window = shell.main_window;
  std::promise<std::pair<std::size_t, RunMenuCommand>> handed_over;

  ASSERT_TRUE(create_tray(shell, [&](RunMenuCommand run) {
    handed_over.set_value({window->sent().size(), std::move(run)});
  }));
  auto taken = handed_over.get_future();
  ASSERT_EQ(taken.wait_for(kGenerousWait), std::future_status::ready);
  auto [sent_before, run_action] = taken.get();
  EXPECT_EQ(sent_before, 3u) << "night, mode and focus went out first";

  run_action("night");
  EXPECT_EQ(window->sent().back(), (SentEvent{"aruvel-night-changed", "true"}));
  EXPECT_EQ(shell.entry_by_id("night")->label, "夜桜背景を隠す");
}

TEST(Tray, WorksWithoutTheOverlayButSendsNothing) {
  TempFolder folder;
  FakeShell shell;
  install_into(shell, folder.path());
  shell.main_window = nullptr;

  ASSERT_TRUE(create_tray(shell));
  shell.click("night");

  EXPECT_EQ(shell.entry_by_id("night")->label, "夜桜背景を隠す");
  EXPECT_EQ(read_file(settings_file(folder.path())), settings_text(true, "aruvel", "normal"));
  EXPECT_THAT(shell.log.matching("window."), ::testing::IsEmpty());
}

}  // namespace
}  // namespace petalune::testing
