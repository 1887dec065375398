// Menus, their entries and the status item in the menu bar.
// Objective-C++ only; main thread only.
#pragma once

#import <AppKit/AppKit.h>

#include <string_view>
#include <vector>

#include "shell/shell.hpp"

@class PetaluneMenuTarget;

namespace petalune::macos {

class StatusMenu {
 public:
  StatusMenu();
  ~StatusMenu();
  StatusMenu(const StatusMenu&) = delete;
  StatusMenu& operator=(const StatusMenu&) = delete;

  Result<MenuId> create_menu();
  Result<EntryId> create_item(std::string_view entry_id, std::string_view label, bool enabled);
  Result<EntryId> create_check_item(std::string_view entry_id, std::string_view label,
                                    bool checked);
  Result<EntryId> create_separator();
  Status append(MenuId menu, EntryId entry);
  Status set_label(EntryId entry, std::string_view label);
  Status set_checked(EntryId entry, bool checked);
  Status create_status_item(MenuId menu, const RgbaImage& icon, std::string_view tooltip);
  void set_handler(Shell::MenuHandler handler) { handler_ = std::move(handler); }

  // Called by the entries' target with the id of the entry chosen.
  void entry_chosen(std::string_view entry_id);

 private:
  enum class Kind { item, check, separator };
  Result<EntryId> add_entry(NSMenuItem* item, Kind kind);
  NSMenuItem* entry(EntryId handle) const;
  NSMenu* menu(MenuId handle) const;

  NSMutableArray<NSMenu*>* menus_;
  NSMutableArray<NSMenuItem*>* entries_;
  std::vector<Kind> kinds_;  // parallel to entries_
  PetaluneMenuTarget* target_;
  NSStatusItem* status_item_ = nil;
  Shell::MenuHandler handler_;
};

}  // namespace petalune::macos
