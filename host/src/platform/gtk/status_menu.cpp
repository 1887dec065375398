#include "status_menu.hpp"

#include "gsignal.hpp"
#include "status_indicator.hpp"
#include "status_visibility.hpp"

namespace petalune::gtk {
namespace {

constexpr const char* kEntryIdKey = "petalune-entry-id";

std::string text(std::string_view view) {
  return std::string(view);
}

}  // namespace

StatusMenu::~StatusMenu() {
  for (GtkWidget* widget : entries_) {
    g_object_unref(widget);
  }
  for (GtkWidget* widget : menus_) {
    g_object_unref(widget);
  }
  if (indicator_ != nullptr) {
    g_object_unref(indicator_);
  }
  if (bus_ != nullptr) {
    g_object_unref(bus_);
  }
}

Result<MenuId> StatusMenu::create_menu() {
  GtkWidget* menu = gtk_menu_new();
  g_object_ref_sink(menu);
  menus_.push_back(menu);
  return MenuId{static_cast<std::uint32_t>(menus_.size())};
}

EntryId StatusMenu::add_entry(GtkWidget* widget, std::string_view id) {
  // Held by us as well as by the menu it joins, so handles stay valid.
  g_object_ref_sink(widget);
  g_object_set_data_full(G_OBJECT(widget), kEntryIdKey, g_strdup(text(id).c_str()), g_free);
  gtk_widget_show(widget);
  entries_.push_back(widget);
  return EntryId{static_cast<std::uint32_t>(entries_.size())};
}

Result<EntryId> StatusMenu::create_item(std::string_view id, std::string_view label, bool enabled) {
  GtkWidget* item = gtk_menu_item_new_with_label(text(label).c_str());
  gtk_widget_set_sensitive(item, enabled);
  connect(item, "activate", &StatusMenu::on_activate, this);
  return add_entry(item, id);
}

Result<EntryId> StatusMenu::create_check_item(std::string_view id, std::string_view label,
                                              bool checked) {
  GtkWidget* item = gtk_check_menu_item_new_with_label(text(label).c_str());
  gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), checked);
  connect(item, "activate", &StatusMenu::on_activate, this);
  return add_entry(item, id);
}

Result<EntryId> StatusMenu::create_separator() {
  return add_entry(gtk_separator_menu_item_new(), "");
}

GtkWidget* StatusMenu::entry(EntryId id) const {
  if (id.value == 0 || id.value > entries_.size()) {
    return nullptr;
  }
  return entries_[id.value - 1];
}

Status StatusMenu::append(MenuId menu, EntryId entry_id) {
  GtkWidget* item = entry(entry_id);
  if (menu.value == 0 || menu.value > menus_.size() || item == nullptr) {
    return Error{"no such menu or entry"};
  }
  if (gtk_widget_get_parent(item) != nullptr) {
    return Error{"the entry is already in a menu"};
  }
  gtk_menu_shell_append(GTK_MENU_SHELL(menus_[menu.value - 1]), item);
  return success();
}

Status StatusMenu::set_label(EntryId entry_id, std::string_view label) {
  GtkWidget* item = entry(entry_id);
  if (item == nullptr || GTK_IS_SEPARATOR_MENU_ITEM(item)) {
    return Error{"no such entry with a label"};
  }
  gtk_menu_item_set_label(GTK_MENU_ITEM(item), text(label).c_str());
  return success();
}

Status StatusMenu::set_checked(EntryId entry_id, bool checked) {
  GtkWidget* item = entry(entry_id);
  if (item == nullptr || !GTK_IS_CHECK_MENU_ITEM(item)) {
    return Error{"no such check entry"};
  }
  // GTK changes a check mark by activating the entry; that activation is
  // ours, not the user's, and must not reach the menu handler.
  changing_mark_ = true;
  gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), checked);
  changing_mark_ = false;
  return success();
}

Status StatusMenu::create_status_item(MenuId menu, const std::filesystem::path& icon_file,
                                      std::string_view tooltip) {
  if (menu.value == 0 || menu.value > menus_.size()) {
    return Error{"no such menu"};
  }
  if (indicator_ != nullptr) {
    return Error{"the status item exists already"};
  }
  // The item lives on the session bus; without one AppIndicator only warns
  // and the overlay would run with nothing to pause or quit it.
  GError* error = nullptr;
  bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus_ == nullptr) {
    Error failure{std::string("no session bus for the status item: ") + error->message};
    g_error_free(error);
    return failure;
  }
  // An absolute file name as the icon: the panel shows the picture as it
  // is, in its own colours.
  indicator_ = new_status_indicator(indicator_id_.c_str(), icon_file.c_str());
  // AppIndicator has no tooltip of its own; panels show the title there.
  app_indicator_set_title(indicator_, text(tooltip).c_str());
  app_indicator_set_icon_full(indicator_, icon_file.c_str(), text(tooltip).c_str());
  app_indicator_set_menu(indicator_, GTK_MENU(menus_[menu.value - 1]));
  app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_ACTIVE);
  report_if_status_item_unseen(indicator_);
  return success();
}

void StatusMenu::on_activate(GtkMenuItem* item, gpointer self) {
  auto* menu = static_cast<StatusMenu*>(self);
  // Headings are insensitive and never fire, whoever asks for the activation.
  if (menu->changing_mark_ || !gtk_widget_is_sensitive(GTK_WIDGET(item)) || !menu->handler_) {
    return;
  }
  const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), kEntryIdKey));
  menu->handler_(id != nullptr ? id : "");
}

}  // namespace petalune::gtk
