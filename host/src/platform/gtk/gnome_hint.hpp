// What the program tells a GNOME user whose overlay stays hidden for want of
// its extension, naming only what this system has: GNOME 49 turned the X11
// session off and mutter 50 removed it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace petalune::gtk {

// The folders of XDG_DATA_DIRS (value), or the XDG base directories' default when
// it is unset or empty.
std::vector<std::filesystem::path> xdg_data_dirs(const char* value);

// The name the login screen gives GNOME's X11 session, when one is installed
// in one of these folders (the first that has one).
std::optional<std::string> gnome_xorg_session_name(
    const std::vector<std::filesystem::path>& data_dirs);

// The line for stderr: enable the extension (uuid), or log in to the X11
// session where there is one.
std::string gnome_extension_note(std::string_view uuid,
                                 const std::optional<std::string>& xorg_session);

}  // namespace petalune::gtk
