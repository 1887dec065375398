#include "core/menu_layout.hpp"

namespace petalune {

namespace {

std::string_view initial_label(const MenuRow& row, const AppSettings& settings) {
  if (row.id == kNightId)
    return night_label(settings.night);
  if (row.id == kPauseId)
    return pause_label(false);
  return row.label;
}

bool initially_checked(const MenuRow& row, const AppSettings& settings) {
  switch (row.group) {
    case CheckGroup::mode:
      return row.value == settings.mode;
    case CheckGroup::focus:
      return row.value == settings.focus;
    case CheckGroup::none:
      break;
  }
  return false;
}

}  // namespace

std::array<MenuEntry, kMenuLayout.size()> initial_menu(const AppSettings& settings) {
  std::array<MenuEntry, kMenuLayout.size()> entries{};
  for (std::size_t i = 0; i < kMenuLayout.size(); ++i) {
    const MenuRow& row = kMenuLayout[i];
    entries[i] = {row.kind, row.id, initial_label(row, settings), row.enabled,
                  initially_checked(row, settings)};
  }
  return entries;
}

}  // namespace petalune
