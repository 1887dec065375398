// One entry of the status menu as the shell shows it. Entries are named by
// their ids: the core changes an entry's label or mark by its id, and the
// menu handler hears the id of the entry chosen.
#pragma once

#include <string_view>

namespace petalune {

enum class MenuEntryKind { item, check, separator };

struct MenuEntry {
  MenuEntryKind kind = MenuEntryKind::separator;
  std::string_view id;  // none for separators
  std::string_view label;
  bool enabled = true;  // check entries are always enabled
  bool checked = false;
};

}  // namespace petalune
