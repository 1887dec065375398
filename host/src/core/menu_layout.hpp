// The status menu as data: every entry top to bottom, the labels that follow
// the state, and the values the mode and focus entries select.
#pragma once

#include <array>
#include <string_view>

#include "core/settings.hpp"

namespace petalune {

enum class MenuEntryKind { item, check, separator };

// Which choice a check entry belongs to; none for items and separators.
enum class CheckGroup { none, mode, focus };

struct MenuRow {
  MenuEntryKind kind;
  std::string_view id;
  // For "pause" and "night" the label while their flag is false.
  std::string_view label;
  bool enabled;
  CheckGroup group = CheckGroup::none;
  // The mode or focus a check entry selects.
  std::string_view value = {};
};

inline constexpr std::string_view kPauseId = "pause";
inline constexpr std::string_view kNightId = "night";
inline constexpr std::string_view kResetId = "reset";
inline constexpr std::string_view kSiteId = "site";
inline constexpr std::string_view kAboutId = "about";
inline constexpr std::string_view kQuitId = "quit";

inline constexpr std::string_view kPauseLabel = "停止";
inline constexpr std::string_view kResumeLabel = "再開";
inline constexpr std::string_view kShowNightLabel = "夜桜背景を表示";
inline constexpr std::string_view kHideNightLabel = "夜桜背景を隠す";

inline constexpr std::string_view kTrayTooltip = "Petalune by Quennor - Thimbrel";

// Each label names what choosing the entry will do next.
constexpr std::string_view pause_label(bool paused) {
  return paused ? kResumeLabel : kPauseLabel;
}
constexpr std::string_view night_label(bool night) {
  return night ? kHideNightLabel : kShowNightLabel;
}

struct ChoiceEntry {
  std::string_view id;
  std::string_view value;
};

// Pairs each entry id with the value at the same place in the value list; a
// list and ids of different lengths do not compile.
template <std::size_t N>
constexpr std::array<ChoiceEntry, N> choice_entries(const std::string_view (&ids)[N],
                                                    const std::array<std::string_view, N>& values) {
  std::array<ChoiceEntry, N> entries{};
  for (std::size_t i = 0; i < N; ++i)
    entries[i] = {ids[i], values[i]};
  return entries;
}

// Whether every id is the prefix followed by its entry's value.
template <std::size_t N>
constexpr bool ids_name_values(const std::array<ChoiceEntry, N>& entries, std::string_view prefix) {
  for (const ChoiceEntry& entry : entries) {
    if (!entry.id.starts_with(prefix) || entry.id.substr(prefix.size()) != entry.value)
      return false;
  }
  return true;
}

inline constexpr auto kModeEntries =
    choice_entries({"mode_aruvel", "mode_magic", "mode_spark", "mode_veridelle"}, kModes);
inline constexpr auto kFocusEntries =
    choice_entries({"focus_quiet", "focus_normal", "focus_play"}, kFocuses);
static_assert(ids_name_values(kModeEntries, "mode_"));
static_assert(ids_name_values(kFocusEntries, "focus_"));

namespace menu_rows {
constexpr MenuRow item(std::string_view id, std::string_view label, bool enabled = true) {
  return {MenuEntryKind::item, id, label, enabled};
}
constexpr MenuRow heading(std::string_view id, std::string_view label) {
  return {MenuEntryKind::item, id, label, false};
}
constexpr MenuRow separator() {
  return {MenuEntryKind::separator, {}, {}, true};
}
constexpr MenuRow choice(CheckGroup group, ChoiceEntry entry, std::string_view label) {
  return {MenuEntryKind::check, entry.id, label, true, group, entry.value};
}
}  // namespace menu_rows

inline constexpr std::array<MenuRow, 22> kMenuLayout{{
    menu_rows::heading("brand", "Quennor - Thimbrel"),
    menu_rows::separator(),
    menu_rows::heading("controls_label", "操作"),
    menu_rows::item(kPauseId, kPauseLabel),
    menu_rows::item(kNightId, kShowNightLabel),
    menu_rows::separator(),
    menu_rows::heading("mode_label", "モードを選択"),
    menu_rows::choice(CheckGroup::mode, kModeEntries[0], "ARUVEL"),
    menu_rows::choice(CheckGroup::mode, kModeEntries[1], "Magic"),
    menu_rows::choice(CheckGroup::mode, kModeEntries[2], "Spark"),
    menu_rows::choice(CheckGroup::mode, kModeEntries[3], "Veridelle"),
    menu_rows::separator(),
    menu_rows::heading("focus_label", "演出の強さ"),
    menu_rows::choice(CheckGroup::focus, kFocusEntries[0], "控えめ"),
    menu_rows::choice(CheckGroup::focus, kFocusEntries[1], "標準"),
    menu_rows::choice(CheckGroup::focus, kFocusEntries[2], "遊びすぎ"),
    menu_rows::separator(),
    menu_rows::item(kResetId, "設定を初期化"),
    menu_rows::item(kSiteId, "Quennorを開く"),
    menu_rows::item(kAboutId, "このアプリについて"),
    menu_rows::separator(),
    menu_rows::item(kQuitId, "終了"),
}};

// The label an entry shows when the menu is built from the loaded settings.
// Every run starts unpaused, so "pause" always starts with its plain label.
std::string_view initial_label(const MenuRow& row, const AppSettings& settings);
// Whether a check entry starts marked: it selects the loaded mode or focus.
bool initially_checked(const MenuRow& row, const AppSettings& settings);

}  // namespace petalune
