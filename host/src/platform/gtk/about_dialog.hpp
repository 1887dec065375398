// The about box: a small dialog that does not block the menu.
#pragma once

#include "shell/shell.hpp"

namespace petalune::gtk {

// Main thread. Each call opens another dialog; each closes itself on its
// button or on the window's close.
Status show_about_dialog(const AboutBox& box);

}  // namespace petalune::gtk
