// The about box: its texts, and the AppleScript that shows it on macOS.
#pragma once

#include <string>

#include "shell/shell.hpp"

namespace petalune {

// Title "Petalune", the six message lines and the single "OK" button.
AboutBox about_box();

// The script text handed to `osascript -e`: a "display dialog" command whose
// message joins the lines with AppleScript's \n escape.
std::string about_applescript(const AboutBox& box);

}  // namespace petalune
