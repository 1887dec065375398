#include "status_indicator.hpp"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace petalune::gtk {
namespace {

struct PetaluneIndicator {
  AppIndicator parent;
};
struct PetaluneIndicatorClass {
  AppIndicatorClass parent_class;
};

// GtkStatusIcon is deprecated, but it is what an XEmbed tray shows.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

void popup_menu(AppIndicator* indicator) {
  GtkMenu* menu = app_indicator_get_menu(indicator);
  if (menu != nullptr) {
    gtk_menu_popup_at_pointer(menu, nullptr);
  }
}

void on_activate(GtkStatusIcon*, gpointer indicator) {
  popup_menu(APP_INDICATOR(indicator));
}

void on_popup_menu(GtkStatusIcon*, guint, guint, gpointer indicator) {
  popup_menu(APP_INDICATOR(indicator));
}

GtkStatusIcon* fall_back(AppIndicator* indicator) {
  // An XEmbed tray icon is an X window. A Wayland client has no tray to
  // embed one in, and GtkStatusIcon there has no widget of its own, about
  // which GTK complains on standard error at start.
  if (!GDK_IS_X11_DISPLAY(gdk_display_get_default())) {
    return nullptr;
  }
  // Made from the file and titled before it is shown, and never renamed:
  // the tray window keeps the program's class, "petalune".
  GtkStatusIcon* icon = gtk_status_icon_new_from_file(app_indicator_get_icon(indicator));
  const gchar* title = app_indicator_get_title(indicator);
  if (title != nullptr) {
    gtk_status_icon_set_title(icon, title);
    gtk_status_icon_set_tooltip_text(icon, title);
  }
  g_signal_connect(icon, "activate", G_CALLBACK(on_activate), indicator);
  g_signal_connect(icon, "popup-menu", G_CALLBACK(on_popup_menu), indicator);
  gtk_status_icon_set_visible(icon,
                              app_indicator_get_status(indicator) != APP_INDICATOR_STATUS_PASSIVE);
  return icon;
}

// A StatusNotifier host came up after all: the tray icon goes.
void unfall_back(AppIndicator* indicator, GtkStatusIcon* icon) {
  g_signal_handlers_disconnect_by_data(icon, indicator);
  gtk_status_icon_set_visible(icon, FALSE);
  g_object_unref(icon);
}

G_GNUC_END_IGNORE_DEPRECATIONS

GType petalune_indicator_get_type();
G_DEFINE_TYPE(PetaluneIndicator, petalune_indicator, APP_INDICATOR_TYPE)

void petalune_indicator_class_init(PetaluneIndicatorClass* klass) {
  AppIndicatorClass* indicator_class = APP_INDICATOR_CLASS(klass);
  indicator_class->fallback = fall_back;
  indicator_class->unfallback = unfall_back;
}

void petalune_indicator_init(PetaluneIndicator*) {}

}  // namespace

AppIndicator* new_status_indicator(const char* id, const char* icon_file) {
  // The properties app_indicator_new() sets, the category by its nick.
  return APP_INDICATOR(g_object_new(petalune_indicator_get_type(), "id", id, "category",
                                    "ApplicationStatus", "icon-name", icon_file, nullptr));
}

}  // namespace petalune::gtk
