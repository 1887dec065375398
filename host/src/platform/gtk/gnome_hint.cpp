#include "gnome_hint.hpp"

#include <fstream>

namespace petalune::gtk {

namespace {

// The session files GNOME on Xorg comes in: GNOME's own (Debian, Fedora) and
// Ubuntu's.
constexpr const char* kXorgSessionFiles[] = {"gnome-xorg.desktop", "ubuntu-xorg.desktop"};

// The untranslated Name of a desktop entry file's main group.
std::optional<std::string> entry_name(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  bool main_group = false;
  while (std::getline(in, line)) {
    if (line.starts_with('[')) {
      main_group = line == "[Desktop Entry]";
    } else if (main_group && line.starts_with("Name=") && line.size() > 5) {
      return line.substr(5);
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::filesystem::path> xdg_data_dirs(const char* value) {
  std::string_view rest =
      value != nullptr && *value != '\0' ? value : "/usr/local/share:/usr/share";
  std::vector<std::filesystem::path> dirs;
  while (!rest.empty()) {
    const auto colon = rest.find(':');
    if (const auto dir = rest.substr(0, colon); !dir.empty()) {
      dirs.emplace_back(dir);
    }
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
  }
  return dirs;
}

std::optional<std::string> gnome_xorg_session_name(
    const std::vector<std::filesystem::path>& data_dirs) {
  for (const auto& dir : data_dirs) {
    for (const char* file : kXorgSessionFiles) {
      if (auto name = entry_name(dir / "xsessions" / file)) {
        return name;
      }
    }
  }
  return std::nullopt;
}

std::string gnome_extension_note(std::string_view uuid,
                                 const std::optional<std::string>& xorg_session) {
  std::string note =
      "Petalune: the overlay is hidden: on GNOME's Wayland session it needs Petalune's GNOME "
      "Shell extension to let clicks through; enable it with \"gnome-extensions enable ";
  note += uuid;
  note += "\" (log out and in first if Petalune was just installed)";
  if (xorg_session) {
    note += ", or log in to \"" + *xorg_session + "\"";
  }
  return note;
}

}  // namespace petalune::gtk
