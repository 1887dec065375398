// The AppleScript that shows the about box on macOS, through osascript.
// Plain C++, so that Linux builds and tests it too.
#pragma once

#include <string>

#include "shell/shell.hpp"

namespace petalune::macos {

// The script text handed to `osascript -e`: a "display dialog" command whose
// message joins the lines with AppleScript's \n escape.
std::string about_applescript(const AboutBox& box);

}  // namespace petalune::macos
