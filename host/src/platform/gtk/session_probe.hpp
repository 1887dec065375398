// What the desktop session offers the overlay, found before GTK opens a
// display (GTK chooses its backend once, at init).
#pragma once

#include "session/overlay_host.hpp"

namespace petalune::gtk {

session::SessionFacts probe_session();

}  // namespace petalune::gtk
