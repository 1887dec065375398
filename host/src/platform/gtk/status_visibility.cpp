#include "status_visibility.hpp"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <cstdio>
#include <string>

namespace petalune::gtk {
namespace {

constexpr guint kGraceSeconds = 5;

// An XEmbed system tray owns the selection _NET_SYSTEM_TRAY_S<screen>.
bool system_tray_present() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) {
    return false;
  }
  Display* xdisplay = gdk_x11_display_get_xdisplay(display);
  const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(xdisplay));
  const Atom selection = XInternAtom(xdisplay, name.c_str(), False);
  return XGetSelectionOwner(xdisplay, selection) != None;
}

gboolean check(gpointer data) {
  auto* indicator = static_cast<AppIndicator*>(data);
  gboolean connected = FALSE;
  // "connected": a StatusNotifierWatcher has registered the item.
  g_object_get(indicator, "connected", &connected, nullptr);
  if (!connected && !system_tray_present()) {
    std::fputs(
        "Petalune: no panel shows the status item (no StatusNotifier host, no system tray); "
        "its menu is only on the session bus\n",
        stderr);
    std::fflush(stderr);
  }
  return G_SOURCE_REMOVE;
}

}  // namespace

void report_if_status_item_unseen(AppIndicator* indicator) {
  g_timeout_add_seconds_full(G_PRIORITY_DEFAULT, kGraceSeconds, check, g_object_ref(indicator),
                             g_object_unref);
}

}  // namespace petalune::gtk
