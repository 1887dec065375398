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

GtkWidget* new_entry_widget(const MenuEntry& entry) {
  switch (entry.kind) {
    case MenuEntryKind::item:
      return gtk_menu_item_new_with_label(text(entry.label).c_str());
    case MenuEntryKind::check: {
      GtkWidget* item = gtk_check_menu_item_new_with_label(text(entry.label).c_str());
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), entry.checked);
      return item;
    }
    case MenuEntryKind::separator:
      break;
  }
  return gtk_separator_menu_item_new();
}

}  // namespace

StatusMenu::~StatusMenu() {
  if (menu_ != nullptr) {
    g_object_unref(menu_);
  }
  if (indicator_ != nullptr) {
    g_object_unref(indicator_);
  }
  if (bus_ != nullptr) {
    g_object_unref(bus_);
  }
}

Status StatusMenu::create_menu(std::span<const MenuEntry> entries) {
  if (menu_ != nullptr) {
    return Error{"the menu exists already"};
  }
  menu_ = gtk_menu_new();
  g_object_ref_sink(menu_);
  for (const MenuEntry& entry : entries) {
    GtkWidget* widget = new_entry_widget(entry);
    if (entry.kind != MenuEntryKind::separator) {
      // Check entries are always enabled.
      gtk_widget_set_sensitive(widget, entry.kind == MenuEntryKind::check || entry.enabled);
      g_object_set_data_full(G_OBJECT(widget), kEntryIdKey, g_strdup(text(entry.id).c_str()),
                             g_free);
      connect(widget, "activate", &StatusMenu::on_activate, this);
    }
    gtk_widget_show(widget);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu_), widget);
  }
  return success();
}

GtkWidget* StatusMenu::entry(std::string_view id) const {
  if (menu_ == nullptr) {
    return nullptr;
  }
  GtkWidget* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(menu_));
  for (GList* child = children; child != nullptr && found == nullptr; child = child->next) {
    const char* entry_id = static_cast<const char*>(g_object_get_data(G_OBJECT(child->data), kEntryIdKey));
    if (entry_id != nullptr && id == entry_id) {
      found = GTK_WIDGET(child->data);
    }
  }
  g_list_free(children);
  return found;
}

Status StatusMenu::set_label(std::string_view id, std::string_view label) {
  GtkWidget* item = entry(id);
  if (item == nullptr) {
    return Error{"no such entry with a label"};
  }
  gtk_menu_item_set_label(GTK_MENU_ITEM(item), text(label).c_str());
  return success();
}

Status StatusMenu::set_checked(std::string_view id, bool checked) {
  GtkWidget* item = entry(id);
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

Status StatusMenu::create_status_item(const std::filesystem::path& icon_file,
                                      std::string_view tooltip) {
  if (menu_ == nullptr) {
    return Error{"no menu for the status item"};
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
  app_indicator_set_menu(indicator_, GTK_MENU(menu_));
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
