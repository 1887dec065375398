// The status item's AppIndicator, with a fallback of our own for panels that
// only offer an XEmbed system tray.
#pragma once

#include <libayatana-appindicator/app-indicator.h>

namespace petalune::gtk {

// An AppIndicator like app_indicator_new() gives, except for the tray icon
// it falls back to when no StatusNotifier host is there: the library's own
// renames its GtkStatusIcon after creating it, which makes GTK unrealize and
// show the already embedded tray window again and thaw its updates once too
// often (a Gdk-CRITICAL at every start). Ours shows the same icon file,
// title and menu without that step. icon_file is an absolute path.
AppIndicator* new_status_indicator(const char* id, const char* icon_file);

}  // namespace petalune::gtk
