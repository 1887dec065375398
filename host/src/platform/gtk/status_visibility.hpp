// Whether anyone shows the status item. AppIndicator offers it to a
// StatusNotifier host and falls back to an XEmbed icon in a system tray;
// with neither, the overlay runs with nothing on screen to stop it, and the
// user should at least find out why.
#pragma once

#include <libayatana-appindicator/app-indicator.h>

namespace petalune::gtk {

// Some seconds from now, when a panel starting with the session has had its
// chance, writes one line to stderr if neither a StatusNotifier host has
// taken the item nor a system tray is there for the fallback icon.
void report_if_status_item_unseen(AppIndicator* indicator);

}  // namespace petalune::gtk
