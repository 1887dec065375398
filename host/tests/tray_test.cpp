// create_tray: the menu built from the stored settings, the icon's place, the
// status item, the delayed send of the loaded settings and the failures that
// stop the start-up.
#include "core/tray.hpp"

#include "core/icon_path.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/choices.hpp"
#include "fakes/fake_shell.hpp"
#include "support/installed_shell.hpp"
#include "support/temp_folder.hpp"

namespace petalune::testing {
namespace {

namespace fs = std::filesystem;
using Kind = MenuEntryKind;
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
  std::string marked_mode;  // the name of the mode that must be marked
  std::string marked_focus;
};

// The whole menu, top to bottom, for the given stored choices: the fixed
// entries as they are, and an entry for every row of the mode and strength
// tables, in their order, with its id made from the row's name.
std::vector<ExpectedEntry> expected_menu(const StoredCase& c) {
  const ExpectedEntry separator{Kind::separator, "", "", true, false};
  auto choices = [](std::string_view prefix, const auto& table, std::string_view marked) {
    std::vector<ExpectedEntry> entries;
    for (const Choice& choice : table) {
      entries.push_back({Kind::check, std::string(prefix) + std::string(choice.name),
                         std::string(choice.label), true, choice.name == marked});
    }
    return entries;
  };
  std::vector<ExpectedEntry> menu = {
      {Kind::item, "brand", "Quennor - Thimbrel", false, false},
      separator,
      {Kind::item, "controls_label", "操作", false, false},
      {Kind::item, "pause", "停止", true, false},
      {Kind::item, "night", c.night_label, true, false},
      separator,
      {Kind::item, "mode_label", "モードを選択", false, false},
  };
  for (ExpectedEntry& entry : choices("mode_", kModes, c.marked_mode))
    menu.push_back(std::move(entry));
  menu.push_back(separator);
  menu.push_back({Kind::item, "focus_label", "演出の強さ", false, false});
  for (ExpectedEntry& entry : choices("focus_", kFocuses, c.marked_focus))
    menu.push_back(std::move(entry));
  menu.insert(menu.end(), {
                              separator,
                              {Kind::item, "reset", "設定を初期化", true, false},
                              {Kind::item, "site", "Quennorを開く", true, false},
                              {Kind::item, "about", "このアプリについて", true, false},
                              separator,
                              {Kind::item, "quit", "終了", true, false},
                          });
  return menu;
}

void PrintTo(const StoredCase& c, std::ostream* os) {
  *os << c.name;
}

// The menu create_tray builds from this settings file (none: nullopt).
std::vector<FakeShell::Entry> built_menu(const std::optional<std::string>& stored) {
  TempFolder folder;
  FakeShell shell;
  install_into(shell, folder.path());
  shell.main_window = nullptr;  // no delayed send to outlive the test
  if (stored)
    write_file(settings_file(folder.path()), *stored);
  EXPECT_TRUE(create_tray(shell));
  return shell.menu();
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

  const std::vector<FakeShell::Entry> menu = shell.menu();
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
        StoredCase{"NoFile", std::nullopt, "夜桜背景を表示", "aruvel", "normal"},
        StoredCase{"NightVeridelleQuiet",
                   R"({"night": true, "mode": "veridelle", "focus": "quiet"})", "夜桜背景を隠す",
                   "veridelle", "quiet"},
        StoredCase{"SparkPlay", R"({"night": false, "mode": "spark", "focus": "play"})",
                   "夜桜背景を表示", "spark", "play"},
        StoredCase{"UnknownModeFallsBack", R"({"night": true, "mode": "MAGIC", "focus": "play"})",
                   "夜桜背景を隠す", "aruvel", "play"},
        StoredCase{"Malformed", "{\"night\": true,", "夜桜背景を表示", "aruvel", "normal"}),
    [](const auto& test_case) { return test_case.param.name; });

// The mode and strength tables as the menu shows them: one check entry per
// row, found by its id, with the row's label; ids never shared, labels never
// empty or repeated within a group (the user could not tell two apart).
TEST(Tray, EveryModeAndStrengthHasExactlyOneEntryOfItsOwn) {
  const std::vector<FakeShell::Entry> menu = built_menu(std::nullopt);
  auto check_group = [&](std::string_view prefix, const auto& table) {
    std::set<std::string> labels;
    for (const Choice& choice : table) {
      const std::string id = std::string(prefix) + std::string(choice.name);
      SCOPED_TRACE(id);
      std::vector<FakeShell::Entry> found;
      std::copy_if(menu.begin(), menu.end(), std::back_inserter(found),
                   [&](const FakeShell::Entry& entry) { return entry.id == id; });
      ASSERT_EQ(found.size(), 1u);
      EXPECT_EQ(found[0].kind, Kind::check);
      EXPECT_EQ(found[0].label, choice.label);
      EXPECT_TRUE(found[0].enabled);
      EXPECT_FALSE(choice.label.empty());
      EXPECT_TRUE(labels.insert(std::string(choice.label)).second) << "label repeated";
    }
    // No check entry in the group that the table does not list.
    const auto in_group = std::count_if(menu.begin(), menu.end(), [&](const auto& entry) {
      return entry.kind == Kind::check && entry.id.starts_with(prefix);
    });
    EXPECT_EQ(static_cast<std::size_t>(in_group), table.size());
  };
  check_group("mode_", kModes);
  check_group("focus_", kFocuses);

  std::set<std::string> ids;
  for (const FakeShell::Entry& entry : menu) {
    if (entry.kind != Kind::separator) {
      EXPECT_TRUE(ids.insert(entry.id).second) << "id shared: " << entry.id;
    }
  }
}

// For every stored pair of mode and strength, exactly the stored mode and the
// stored strength are marked.
TEST(Tray, MarksFollowEveryStoredModeAndStrength) {
  for (const Choice& mode : kModes) {
    for (const Choice& focus : kFocuses) {
      SCOPED_TRACE(std::string(mode.name) + " " + std::string(focus.name));
      const std::vector<FakeShell::Entry> menu =
          built_menu(R"({"night": false, "mode": ")" + std::string(mode.name) + R"(", "focus": ")" +
                     std::string(focus.name) + R"("})");
      std::vector<std::string> marked;
      for (const FakeShell::Entry& entry : menu) {
        if (entry.checked)
          marked.push_back(entry.id);
      }
      EXPECT_THAT(marked, ElementsAre("mode_" + std::string(mode.name),
                                      "focus_" + std::string(focus.name)));
    }
  }
}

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
  // The status item shows the menu, made once (the fake shows no status
  // item without one).
  EXPECT_EQ(shell.log.matching("shell.create_menu").size(), 1u);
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
