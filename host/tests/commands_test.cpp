// The menu commands: what each entry does to the menu, the settings file and
// the page, in order, and what the lock of the control state guards.
#include "core/commands.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/about.hpp"
#include "core/menu_layout.hpp"
#include "core/tray.hpp"
#include "fakes/fake_shell.hpp"
#include "support/installed_shell.hpp"
#include "support/temp_folder.hpp"

namespace petalune::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::Not;

// Notes what the settings file holds at the moment of each send, to show that
// a command saves before it tells the page.
class FileSnoopingWindow : public FakeWindow {
 public:
  FileSnoopingWindow(std::shared_ptr<CallLog> log, fs::path file)
      : FakeWindow(std::move(log)), file_(std::move(file)) {}

  Status send(std::string_view event, std::string_view json_payload) override {
    file_at_send.push_back(read_file(file_));
    return FakeWindow::send(event, json_payload);
  }

  std::vector<std::optional<std::string>> file_at_send;

 private:
  fs::path file_;
};

// A tray built from optional stored settings, with the overlay present for
// the commands but not during create_tray, so that no delayed start-up send
// mixes into what the commands send.
class TrayCommands {
 public:
  explicit TrayCommands(const std::optional<std::string>& stored,
                        const ActionSource& actions = {}) {
    install_into(shell, folder.path());
    if (stored)
      write_file(file(), *stored);
    shell.main_window = nullptr;
    if (!create_tray(shell, actions))
      ADD_FAILURE() << "create_tray failed";
    window = std::make_shared<FileSnoopingWindow>(shell.shared_log, file());
    shell.main_window = window;
    shell.log.clear();
  }

  fs::path file() const { return settings_file(folder.path()); }
  std::string label(std::string_view id) const { return shell.entry_by_id(id)->label; }
  // The ids of the marked entries among the given ones.
  std::vector<std::string> marked(const std::vector<std::string>& ids) const {
    std::vector<std::string> found;
    for (const auto& id : ids) {
      if (shell.entry_by_id(id)->checked)
        found.push_back(id);
    }
    return found;
  }

  TempFolder folder;
  FakeShell shell;
  std::shared_ptr<FileSnoopingWindow> window;
};

template <std::size_t N>
std::vector<std::string> ids_of(const std::array<ChoiceEntry, N>& entries) {
  std::vector<std::string> ids;
  for (const ChoiceEntry& entry : entries)
    ids.emplace_back(entry.id);
  return ids;
}

const std::vector<std::string> kModeIds = ids_of(kModeEntries);
const std::vector<std::string> kFocusIds = ids_of(kFocusEntries);

// What choosing `chosen` asks of the menu: every entry of its group set, in
// the menu's order, and only the chosen one checked. Built from the group's
// ids so that a new mode or strength needs no change here.
std::vector<std::string> marks(const std::vector<std::string>& group, const std::string& chosen) {
  std::vector<std::string> log;
  for (const std::string& id : group)
    log.push_back("shell.set_checked " + id + (id == chosen ? " true" : " false"));
  return log;
}

struct CommandCase {
  std::string name;
  std::optional<std::string> stored;
  std::vector<std::string> clicks;
  std::vector<std::string> log;     // everything the commands asked of the shell
  std::optional<std::string> file;  // the file afterwards; nullopt: no file
  std::string pause_label;
  std::string night_label;
  std::string marked_mode;
  std::string marked_focus;
};

const std::string kCompactMagicPlay = R"({"night":true,"mode":"magic","focus":"play"})";
const std::string kNightVeridelleQuiet =
    R"({"night": true, "mode": "veridelle", "focus": "quiet"})";

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<std::string> reset_log() {
  return concat(concat({"shell.set_label pause 停止", "shell.set_label night 夜桜背景を表示"},
                       concat(marks(kModeIds, "mode_aruvel"), marks(kFocusIds, "focus_normal"))),
                {
                    "shell.window main",
                    "window.send aruvel-paused-changed false",
                    "window.send aruvel-night-changed false",
                    "window.send aruvel-mode-changed \"aruvel\"",
                    "window.send aruvel-focus-changed \"normal\"",
                });
}

std::vector<std::string> spark_log() {
  return concat(marks(kModeIds, "mode_spark"),
                {"shell.window main", "window.send aruvel-mode-changed \"spark\""});
}

std::vector<CommandCase> command_cases() {
  const std::string defaults = settings_text(false, "aruvel", "normal");
  return {
      {"PauseTwice",
       std::nullopt,
       {"pause", "pause"},
       {"shell.set_label pause 再開", "shell.window main", "window.send aruvel-paused-changed true",
        "shell.set_label pause 停止", "shell.window main",
        "window.send aruvel-paused-changed false"},
       std::nullopt,
       "停止",
       "夜桜背景を表示",
       "mode_aruvel",
       "focus_normal"},
      {"PauseLeavesTheStoredFileAlone",
       kCompactMagicPlay,
       {"pause"},
       {"shell.set_label pause 再開", "shell.window main",
        "window.send aruvel-paused-changed true"},
       kCompactMagicPlay,
       "再開",
       "夜桜背景を隠す",
       "mode_magic",
       "focus_play"},
      {"NightTwice",
       std::nullopt,
       {"night", "night"},
       {"shell.set_label night 夜桜背景を隠す", "shell.window main",
        "window.send aruvel-night-changed true", "shell.set_label night 夜桜背景を表示",
        "shell.window main", "window.send aruvel-night-changed false"},
       defaults,
       "停止",
       "夜桜背景を表示",
       "mode_aruvel",
       "focus_normal"},
      {"NightKeepsTheOtherStoredChoices",
       R"({"night":false,"mode":"spark","focus":"quiet"})",
       {"night"},
       {"shell.set_label night 夜桜背景を隠す", "shell.window main",
        "window.send aruvel-night-changed true"},
       settings_text(true, "spark", "quiet"),
       "停止",
       "夜桜背景を隠す",
       "mode_spark",
       "focus_quiet"},
      {"SparkChosenTwiceWhileMarked",
       R"({"night":false,"mode":"spark","focus":"normal"})",
       {"mode_spark", "mode_spark"},
       concat(spark_log(), spark_log()),
       settings_text(false, "spark", "normal"),
       "停止",
       "夜桜背景を表示",
       "mode_spark",
       "focus_normal"},
      {"Veridelle",
       kCompactMagicPlay,
       {"mode_veridelle"},
       concat(marks(kModeIds, "mode_veridelle"),
              {"shell.window main", "window.send aruvel-mode-changed \"veridelle\""}),
       settings_text(true, "veridelle", "play"),
       "停止",
       "夜桜背景を隠す",
       "mode_veridelle",
       "focus_play"},
      {"FocusPlay",
       std::nullopt,
       {"focus_play"},
       concat(marks(kFocusIds, "focus_play"),
              {"shell.window main", "window.send aruvel-focus-changed \"play\""}),
       settings_text(false, "aruvel", "play"),
       "停止",
       "夜桜背景を表示",
       "mode_aruvel",
       "focus_play"},
      {"FocusQuietKeepsNightAndMode",
       kCompactMagicPlay,
       {"focus_quiet"},
       concat(marks(kFocusIds, "focus_quiet"),
              {"shell.window main", "window.send aruvel-focus-changed \"quiet\""}),
       settings_text(true, "magic", "quiet"),
       "停止",
       "夜桜背景を隠す",
       "mode_magic",
       "focus_quiet"},
      {"ResetWhilePaused",
       kNightVeridelleQuiet,
       {"pause", "reset"},
       concat({"shell.set_label pause 再開", "shell.window main",
               "window.send aruvel-paused-changed true"},
              reset_log()),
       defaults,
       "停止",
       "夜桜背景を表示",
       "mode_aruvel",
       "focus_normal"},
      {"ResetWhenAlreadyDefaultStillWritesAndSends",
       std::nullopt,
       {"reset"},
       reset_log(),
       defaults,
       "停止",
       "夜桜背景を表示",
       "mode_aruvel",
       "focus_normal"},
  };
}

void PrintTo(const CommandCase& c, std::ostream* os) {
  *os << c.name;
}

class Command : public ::testing::TestWithParam<CommandCase> {};

TEST_P(Command, UpdatesMenuFileAndPageInOrder) {
  const CommandCase& c = GetParam();
  TrayCommands tray(c.stored);

  for (std::size_t i = 0; i + 1 < c.clicks.size(); ++i)
    tray.shell.click(c.clicks[i]);
  tray.window->file_at_send.clear();
  tray.shell.click(c.clicks.back());

  EXPECT_THAT(tray.shell.log.entries(), ElementsAreArray(c.log));
  EXPECT_EQ(read_file(tray.file()), c.file);
  // The last command had written the file before its events went out.
  EXPECT_THAT(tray.window->file_at_send, ::testing::Each(c.file));
  EXPECT_EQ(tray.label("pause"), c.pause_label);
  EXPECT_EQ(tray.label("night"), c.night_label);
  EXPECT_THAT(tray.marked(kModeIds), ElementsAre(c.marked_mode));
  EXPECT_THAT(tray.marked(kFocusIds), ElementsAre(c.marked_focus));
}

INSTANTIATE_TEST_SUITE_P(Commands, Command, ::testing::ValuesIn(command_cases()),
                         [](const auto& test_case) { return test_case.param.name; });

// An action handed over by another launch of the program arrives on a
// thread of its own and must do exactly what a click on its entry does.
TEST(Commands, AHandedOverActionRunsOnTheMainThreadAsAClickOnItsEntry) {
  const std::vector<std::string> ids = {"night", "pause", "night", "pause", "pause"};
  TrayCommands clicked(kCompactMagicPlay);
  for (const std::string& id : ids)
    clicked.shell.click(id);

  RunMenuCommand run_action;
  TrayCommands handed_over(kCompactMagicPlay,
                           [&](RunMenuCommand run) { run_action = std::move(run); });
  ASSERT_TRUE(run_action) << "create_tray never handed out the way to run actions";
  std::thread([&] {
    for (const std::string& id : ids)
      run_action(id);
  }).join();

  EXPECT_EQ(handed_over.shell.main_thread_requests, static_cast<int>(ids.size()));
  EXPECT_EQ(handed_over.shell.log.entries(), clicked.shell.log.entries());
  EXPECT_EQ(read_file(handed_over.file()), read_file(clicked.file()));
  EXPECT_EQ(handed_over.label("pause"), "再開");
  EXPECT_EQ(handed_over.label("night"), clicked.label("night"));
}

TEST(Commands, ChoosingTheMarkedModeAgainStillSaves) {
  TrayCommands tray(settings_text(false, "spark", "normal"));
  tray.shell.click("mode_spark");
  write_file(tray.file(), "changed by hand");

  tray.shell.click("mode_spark");

  EXPECT_EQ(read_file(tray.file()), settings_text(false, "spark", "normal"));
  EXPECT_THAT(tray.window->sent(), ElementsAre(SentEvent{"aruvel-mode-changed", "\"spark\""},
                                               SentEvent{"aruvel-mode-changed", "\"spark\""}));
}

TEST(Commands, WithoutASettingsPathChangeMenuAndPageButWriteNothing) {
  TempFolder folder;
  FakeShell no_home;
  install_into(no_home, folder.path());
  no_home.config = std::nullopt;
  no_home.main_window = nullptr;
  ASSERT_TRUE(create_tray(no_home));
  auto window = std::make_shared<FakeWindow>(no_home.shared_log);
  no_home.main_window = window;

  for (const char* id : {"night", "mode_magic", "focus_play", "pause", "reset", "night"})
    no_home.click(id);

  EXPECT_EQ(no_home.entry_by_id("night")->label, "夜桜背景を隠す");
  EXPECT_TRUE(no_home.entry_by_id("mode_aruvel")->checked);
  EXPECT_TRUE(no_home.entry_by_id("focus_normal")->checked);
  EXPECT_EQ(no_home.entry_by_id("pause")->label, "停止");
  EXPECT_THAT(window->sent(), ElementsAre(SentEvent{"aruvel-night-changed", "true"},
                                          SentEvent{"aruvel-mode-changed", "\"magic\""},
                                          SentEvent{"aruvel-focus-changed", "\"play\""},
                                          SentEvent{"aruvel-paused-changed", "true"},
                                          SentEvent{"aruvel-paused-changed", "false"},
                                          SentEvent{"aruvel-night-changed", "false"},
                                          SentEvent{"aruvel-mode-changed", "\"aruvel\""},
                                          SentEvent{"aruvel-focus-changed", "\"normal\""},
                                          SentEvent{"aruvel-night-changed", "true"}));
  // Only the icon that install_into placed is in the folder.
  std::vector<fs::path> files;
  for (const auto& item : fs::recursive_directory_iterator(folder.path())) {
    if (item.is_regular_file())
      files.push_back(item.path());
  }
  EXPECT_THAT(files, ElementsAre(folder.path() / "resources" / "icons" / "icon.png"));
}

TEST(Commands, WithoutTheOverlayChangeStateMenuAndFileButSendNothing) {
  TrayCommands tray(std::nullopt);
  tray.shell.main_window = nullptr;

  for (const char* id : {"pause", "night", "mode_spark", "focus_quiet"})
    tray.shell.click(id);

  EXPECT_EQ(tray.label("pause"), "再開");
  EXPECT_EQ(tray.label("night"), "夜桜背景を隠す");
  EXPECT_THAT(tray.marked(kModeIds), ElementsAre("mode_spark"));
  EXPECT_THAT(tray.marked(kFocusIds), ElementsAre("focus_quiet"));
  EXPECT_EQ(read_file(tray.file()), settings_text(true, "spark", "quiet"));
  EXPECT_THAT(tray.shell.log.matching("window."), IsEmpty());

  // The state went on changing: a reset now sends everything once the overlay is back.
  tray.shell.main_window = tray.window;
  tray.shell.click("reset");
  EXPECT_THAT(tray.window->sent(), ElementsAre(SentEvent{"aruvel-paused-changed", "false"},
                                               SentEvent{"aruvel-night-changed", "false"},
                                               SentEvent{"aruvel-mode-changed", "\"aruvel\""},
                                               SentEvent{"aruvel-focus-changed", "\"normal\""}));
}

TEST(Commands, FailedLabelMarkAndSendChangesAreDroppedAndTheCommandGoesOn) {
  TrayCommands tray(std::nullopt);
  tray.shell.failing = {"set_label", "set_checked"};
  tray.window->failing = {"send"};

  tray.shell.click("night");
  tray.shell.click("mode_magic");
  tray.shell.click("night");

  EXPECT_EQ(read_file(tray.file()), settings_text(false, "magic", "normal"));
  EXPECT_THAT(tray.shell.log.matching("window.send"),
              ElementsAre("window.send aruvel-night-changed true",
                          "window.send aruvel-mode-changed \"magic\"",
                          "window.send aruvel-night-changed false"));
  EXPECT_THAT(
      tray.shell.log.matching("shell.set_label"),
      ElementsAre("shell.set_label night 夜桜背景を隠す", "shell.set_label night 夜桜背景を表示"));
}

// A menu entry is its row in the layout and its command: an enabled row
// whose command was forgotten would do nothing when chosen.
TEST(Commands, EveryEnabledEntryOfTheMenuHasACommand) {
  for (const MenuRow& row : kMenuLayout) {
    if (row.kind == MenuEntryKind::separator || !row.enabled)
      continue;
    TrayCommands tray(std::nullopt);
    try {
      tray.shell.click(row.id);
    } catch (const ExitCalled&) {
    }
    EXPECT_THAT(tray.shell.log.entries(), Not(IsEmpty())) << row.id << " does nothing";
  }
}

class UnknownId : public ::testing::TestWithParam<std::string> {};

TEST_P(UnknownId, DoesNothing) {
  TrayCommands tray(kCompactMagicPlay);

  tray.shell.click(GetParam());

  EXPECT_THAT(tray.shell.log.entries(), IsEmpty());
  EXPECT_EQ(read_file(tray.file()), kCompactMagicPlay);
}

INSTANTIATE_TEST_SUITE_P(Commands, UnknownId,
                         ::testing::Values("brand", "controls_label", "mode_label", "focus_label",
                                           "", "Pause", "mode_", "mode_MAGIC", "focus_play ",
                                           "quit\n"));

TEST(Commands, SiteOpensTheMakersAddressAndTouchesNothingElse) {
  TrayCommands tray(std::nullopt);

  tray.shell.click("site");

  EXPECT_THAT(tray.shell.opened_urls, ElementsAre(std::string(site_url())));
  EXPECT_THAT(tray.shell.log.entries(), ElementsAre("shell.open_url " + std::string(site_url())));
  EXPECT_EQ(read_file(tray.file()), std::nullopt);
}

TEST(Commands, SiteAddressIsAWebAddress) {
  // The address is a build setting (default https://quennor.example/); any
  // value must still be a web address for the opener.
  EXPECT_THAT(std::string(site_url()), ::testing::MatchesRegex("https?://[^ ]+"));
}

TEST(Commands, AboutShowsTheAboutBoxEachTimeItIsChosen) {
  TrayCommands tray(std::nullopt);
  tray.shell.failing = {"show_about"};  // a box that cannot be shown is dropped

  tray.shell.click("about");
  tray.shell.click("about");

  ASSERT_EQ(tray.shell.about_boxes.size(), 2u);
  const AboutBox& box = tray.shell.about_boxes[0];
  EXPECT_EQ(box.title, "Petalune");
  EXPECT_THAT(
      box.message_lines,
      ElementsAre("Petalune", "", "Quennor - Thimbrel",
                  "AIで遊ぶ、小さなデスクトップ演出アプリです。", "",
                  "未署名配布版のため、環境によって起動に追加操作が必要な場合があります。"));
  EXPECT_EQ(box.button, "OK");
  EXPECT_THAT(tray.shell.log.entries(),
              ElementsAre("shell.show_about Petalune", "shell.show_about Petalune"));
}

TEST(Commands, QuitEndsTheProcessAtOnceWithStatusZeroAndSavesNothing) {
  TrayCommands tray(kCompactMagicPlay);
  tray.shell.click("pause");
  tray.shell.log.clear();

  try {
    tray.shell.click("quit");
    FAIL() << "quit returned";
  } catch (const ExitCalled& exit) {
    EXPECT_EQ(exit.code, 0);
  }
  EXPECT_THAT(tray.shell.log.entries(), ElementsAre("shell.exit 0"));
  EXPECT_EQ(read_file(tray.file()), kCompactMagicPlay);
}

// ---- The lock of the control state ----

// The handler's context over the default menu, made directly on the fake.
MenuContext context_for(FakeShell& shell, std::optional<fs::path> path,
                        std::shared_ptr<TrayState> state) {
  EXPECT_TRUE(shell.create_menu(initial_menu(AppSettings{})));
  return {.shell = &shell, .settings_path = std::move(path), .state = std::move(state)};
}

// Notes at each send whether another thread could have taken the state's lock.
class LockProbingWindow : public FakeWindow {
 public:
  LockProbingWindow(std::shared_ptr<CallLog> log, std::shared_ptr<TrayState> state)
      : FakeWindow(std::move(log)), state_(std::move(state)) {}

  Status send(std::string_view event, std::string_view json_payload) override {
    const bool free = std::async(std::launch::async, [this] {
                        if (!state_->mutex.try_lock())
                          return false;
                        state_->mutex.unlock();
                        return true;
                      }).get();
    lock_free_at_send.push_back(free);
    return FakeWindow::send(event, json_payload);
  }

  std::vector<bool> lock_free_at_send;

 private:
  std::shared_ptr<TrayState> state_;
};

TEST(CommandLock, IsHeldThroughTheSendsOfEveryStateCommand) {
  TempFolder folder;
  FakeShell shell;
  auto state = std::make_shared<TrayState>();
  auto window = std::make_shared<LockProbingWindow>(shell.shared_log, state);
  shell.main_window = window;
  const MenuContext context = context_for(shell, folder.path() / "settings.json", state);

  for (const char* id : {"pause", "night", "mode_spark", "focus_play", "reset"})
    handle_menu_event(context, id);

  ASSERT_EQ(window->lock_free_at_send.size(), 8u);
  EXPECT_THAT(window->lock_free_at_send, ::testing::Each(false));
  // And it is released after each command.
  EXPECT_TRUE(state->mutex.try_lock());
  state->mutex.unlock();
}

TEST(CommandLock, APoisonedStateIgnoresStateCommands) {
  TempFolder folder;
  FakeShell shell;
  auto state = std::make_shared<TrayState>();
  state->poisoned = true;
  const fs::path file = folder.path() / "settings.json";
  const MenuContext context = context_for(shell, file, state);
  shell.log.clear();

  for (const char* id : {"pause", "night", "mode_spark", "focus_play", "reset"})
    handle_menu_event(context, id);

  EXPECT_THAT(shell.log.entries(), IsEmpty());
  EXPECT_FALSE(state->paused);
  EXPECT_EQ(state->settings, AppSettings{});
  EXPECT_EQ(read_file(file), std::nullopt);
}

TEST(CommandLock, ACommandFailingPartWayPoisonsTheStateButNotTheOtherCommands) {
  TrayCommands tray(kCompactMagicPlay);
  tray.shell.throwing = {"set_checked"};

  // The failure stays inside the handler: the event loop never sees it.
  EXPECT_NO_THROW(tray.shell.click("mode_spark"));
  tray.shell.throwing.clear();
  tray.shell.log.clear();

  for (const char* id : {"pause", "night", "mode_veridelle", "focus_quiet", "reset"})
    tray.shell.click(id);
  EXPECT_THAT(tray.shell.log.entries(), IsEmpty());
  EXPECT_EQ(read_file(tray.file()), kCompactMagicPlay);
  EXPECT_THAT(tray.window->sent(), IsEmpty());

  // Commands that take no lock still work.
  tray.shell.click("site");
  tray.shell.click("about");
  EXPECT_EQ(tray.shell.opened_urls.size(), 1u);
  EXPECT_EQ(tray.shell.about_boxes.size(), 1u);
  EXPECT_THROW(tray.shell.click("quit"), ExitCalled);
}

}  // namespace
}  // namespace petalune::testing
