#include "core/menu_layout.hpp"

namespace petalune {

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

}  // namespace petalune
