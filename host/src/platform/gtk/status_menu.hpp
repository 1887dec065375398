// Menus, their entries and the status item (an Ayatana AppIndicator, which
// exports the menu over D-Bus to the panel).
#pragma once

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "shell/shell.hpp"

namespace petalune::gtk {

class StatusMenu {
 public:
  explicit StatusMenu(std::string indicator_id) : indicator_id_(std::move(indicator_id)) {}
  ~StatusMenu();
  StatusMenu(const StatusMenu&) = delete;
  StatusMenu& operator=(const StatusMenu&) = delete;

  // Once: the menu's entries, top to bottom; each keeps its id.
  Status create_menu(std::span<const MenuEntry> entries);
  Status set_label(std::string_view id, std::string_view label);
  Status set_checked(std::string_view id, bool checked);
  // icon_file: a PNG file holding the icon, which the panel loads itself.
  Status create_status_item(const std::filesystem::path& icon_file, std::string_view tooltip);
  void set_handler(Shell::MenuHandler handler) { handler_ = std::move(handler); }

 private:
  // The entry with this id (separators have none), or nullptr.
  GtkWidget* entry(std::string_view id) const;
  static void on_activate(GtkMenuItem* item, gpointer self);

  std::string indicator_id_;
  GtkWidget* menu_ = nullptr;
  AppIndicator* indicator_ = nullptr;
  // Held for the item's lifetime: the connection AppIndicator also uses.
  GDBusConnection* bus_ = nullptr;
  Shell::MenuHandler handler_;
  bool changing_mark_ = false;
};

}  // namespace petalune::gtk
