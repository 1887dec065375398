// What the desktop session offers the overlay, found before GTK opens a
// display (GTK chooses its backend once, at init).
#pragma once

#include "desktop_parts.hpp"

namespace petalune::gtk {

SessionFacts probe_session();

}  // namespace petalune::gtk
