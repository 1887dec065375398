// Menus, their entries and the status item in the menu bar.
// Objective-C++ only; main thread only.
#pragma once

#import <AppKit/AppKit.h>

#include <span>
#include <string_view>

#include "shell/shell.hpp"

@class PetaluneMenuTarget;

namespace petalune::macos {

class StatusMenu {
 public:
  StatusMenu();
  ~StatusMenu();
  StatusMenu(const StatusMenu&) = delete;
  StatusMenu& operator=(const StatusMenu&) = delete;

  // Once: the menu's entries, top to bottom; each keeps its id.
  Status create_menu(std::span<const MenuEntry> entries);
  Status set_label(std::string_view entry_id, std::string_view label);
  Status set_checked(std::string_view entry_id, bool checked);
  Status create_status_item(const RgbaImage& icon, std::string_view tooltip);
  void set_handler(Shell::MenuHandler handler) { handler_ = std::move(handler); }

  // Called by the entries' target with the id of the entry chosen.
  void entry_chosen(std::string_view entry_id);

 private:
  // The entry with this id (separators have none), or nil.
  NSMenuItem* entry(std::string_view entry_id) const;

  NSMenu* menu_ = nil;
  PetaluneMenuTarget* target_;
  NSStatusItem* status_item_ = nil;
  Shell::MenuHandler handler_;
};

}  // namespace petalune::macos
