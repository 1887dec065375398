// The AppleScript that shows the about box on macOS, through osascript.
// Plain C++, so that Linux builds and tests it too.
#pragma once

#include <string>
#include <vector>

#include "shell/shell.hpp"

namespace petalune::macos {

// The script text handed to `osascript -e`: a "display dialog" command whose
// message joins the lines with AppleScript's \n escape.
std::string about_applescript(const AboutBox& box);

// The osascript command that shows it: the script's first line activates
// osascript itself, so the dialog opens in front of other windows instead of
// behind them. It addresses no other application, so no Automation consent
// is asked for.
std::vector<std::string> about_command(const AboutBox& box);

}  // namespace petalune::macos
