// Menus, their entries and the status item (an Ayatana AppIndicator, which
// exports the menu over D-Bus to the panel).
#pragma once

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/shell.hpp"

namespace petalune::gtk {

class StatusMenu {
 public:
  explicit StatusMenu(std::string indicator_id) : indicator_id_(std::move(indicator_id)) {}
  ~StatusMenu();
  StatusMenu(const StatusMenu&) = delete;
  StatusMenu& operator=(const StatusMenu&) = delete;

  Result<MenuId> create_menu();
  Result<EntryId> create_item(std::string_view id, std::string_view label, bool enabled);
  Result<EntryId> create_check_item(std::string_view id, std::string_view label, bool checked);
  Result<EntryId> create_separator();
  Status append(MenuId menu, EntryId entry);
  Status set_label(EntryId entry, std::string_view label);
  Status set_checked(EntryId entry, bool checked);
  // icon_file: a PNG file holding the icon, which the panel loads itself.
  Status create_status_item(MenuId menu, const std::filesystem::path& icon_file,
                            std::string_view tooltip);
  void set_handler(Shell::MenuHandler handler) { handler_ = std::move(handler); }

 private:
  GtkWidget* entry(EntryId id) const;
  EntryId add_entry(GtkWidget* widget, std::string_view id);
  static void on_activate(GtkMenuItem* item, gpointer self);

  std::string indicator_id_;
  std::vector<GtkWidget*> menus_;
  std::vector<GtkWidget*> entries_;
  AppIndicator* indicator_ = nullptr;
  // Held for the item's lifetime: the connection AppIndicator also uses.
  GDBusConnection* bus_ = nullptr;
  Shell::MenuHandler handler_;
  bool changing_mark_ = false;
};

}  // namespace petalune::gtk
