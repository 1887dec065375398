// The status menu as data: every entry top to bottom, the labels that follow
// the state, and the values the mode and focus entries select (from the
// tables in core/choices.hpp). The shell shows these rows and names each
// entry by its id; the commands (core/commands.cpp) act on those ids.
#pragma once

#include <array>
#include <string_view>

#include "core/choices.hpp"
#include "core/settings.hpp"
#include "shell/menu_entry.hpp"

namespace petalune {

// Which choice a check entry belongs to; none for items and separators.
enum class CheckGroup { none, mode, focus };

struct MenuRow {
  MenuEntryKind kind = MenuEntryKind::separator;
  std::string_view id;
  // For "pause" and "night" the label while their flag is false.
  std::string_view label;
  bool enabled = true;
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

// A mode's or strength's check entry: its id, the name it selects and its label.
struct ChoiceEntry {
  std::string_view id;
  std::string_view value;
  std::string_view label;
};

namespace menu_ids {

// Room for an entry id made at compile time ("mode_" and a mode's name).
struct IdText {
  std::array<char, 32> text{};
  std::size_t size = 0;
  constexpr std::string_view view() const { return {text.data(), size}; }
};

// The id of each choice: the prefix followed by the choice's name.
template <std::size_t N>
constexpr std::array<IdText, N> prefixed(std::string_view prefix,
                                         const std::array<Choice, N>& choices) {
  std::array<IdText, N> ids{};
  for (std::size_t i = 0; i < N; ++i) {
    if (prefix.size() + choices[i].name.size() > ids[i].text.size())
      throw "a choice's name is too long for its menu entry id";
    for (char c : prefix)
      ids[i].text[ids[i].size++] = c;
    for (char c : choices[i].name)
      ids[i].text[ids[i].size++] = c;
  }
  return ids;
}

template <std::size_t N>
constexpr std::array<ChoiceEntry, N> entries(const std::array<IdText, N>& ids,
                                             const std::array<Choice, N>& choices) {
  std::array<ChoiceEntry, N> made{};
  for (std::size_t i = 0; i < N; ++i)
    made[i] = {ids[i].view(), choices[i].name, choices[i].label};
  return made;
}

}  // namespace menu_ids

// The ids' characters live here, for the whole run; the entries point at them.
inline constexpr auto kModeIds = menu_ids::prefixed("mode_", kModes);
inline constexpr auto kFocusIds = menu_ids::prefixed("focus_", kFocuses);
// In the order of kModes and kFocuses.
inline constexpr auto kModeEntries = menu_ids::entries(kModeIds, kModes);
inline constexpr auto kFocusEntries = menu_ids::entries(kFocusIds, kFocuses);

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
constexpr MenuRow choice(CheckGroup group, const ChoiceEntry& entry) {
  return {MenuEntryKind::check, entry.id, entry.label, true, group, entry.value};
}

// The whole menu, top to bottom: a check entry for every mode and strength,
// in their tables' order, between fixed entries. Hands each row to add.
template <class Add>
constexpr void each_row(Add&& add) {
  add(heading("brand", "Quennor - Thimbrel"));
  add(separator());
  add(heading("controls_label", "操作"));
  add(item(kPauseId, kPauseLabel));
  add(item(kNightId, kShowNightLabel));
  add(separator());
  add(heading("mode_label", "モードを選択"));
  for (const ChoiceEntry& mode : kModeEntries)
    add(choice(CheckGroup::mode, mode));
  add(separator());
  add(heading("focus_label", "演出の強さ"));
  for (const ChoiceEntry& focus : kFocusEntries)
    add(choice(CheckGroup::focus, focus));
  add(separator());
  add(item(kResetId, "設定を初期化"));
  add(item(kSiteId, "Quennorを開く"));
  add(item(kAboutId, "このアプリについて"));
  add(separator());
  add(item(kQuitId, "終了"));
}

constexpr std::size_t row_count() {
  std::size_t count = 0;
  each_row([&](const MenuRow&) { ++count; });
  return count;
}

constexpr std::array<MenuRow, row_count()> layout() {
  std::array<MenuRow, row_count()> rows{};
  std::size_t next = 0;
  each_row([&](const MenuRow& row) { rows[next++] = row; });
  return rows;
}

// Whether no two entries share an id (separators have none): a mode named
// "label" would otherwise collide with the heading "mode_label".
template <std::size_t N>
constexpr bool ids_are_unique(const std::array<MenuRow, N>& rows) {
  for (std::size_t i = 0; i < N; ++i) {
    for (std::size_t j = i + 1; j < N; ++j) {
      if (rows[i].kind != MenuEntryKind::separator && rows[i].id == rows[j].id)
        return false;
    }
  }
  return true;
}
}  // namespace menu_rows

inline constexpr auto kMenuLayout = menu_rows::layout();
static_assert(menu_rows::ids_are_unique(kMenuLayout));

// The menu as the shell first shows it, from the loaded settings: the
// stored mode and focus marked, night's label following the setting, and
// pause's plain label, since every run starts unpaused.
std::array<MenuEntry, kMenuLayout.size()> initial_menu(const AppSettings& settings);

}  // namespace petalune
