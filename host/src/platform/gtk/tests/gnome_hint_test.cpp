#include "gnome_hint.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_folder.hpp"

namespace petalune::gtk {
namespace {

using petalune::testing::TempFolder;
using petalune::testing::write_file;

TEST(GnomeHint, DataDirsFollowTheVariableOrItsDefault) {
  EXPECT_EQ(xdg_data_dirs(nullptr),
            (std::vector<std::filesystem::path>{"/usr/local/share", "/usr/share"}));
  EXPECT_EQ(xdg_data_dirs(""), xdg_data_dirs(nullptr));
  EXPECT_EQ(xdg_data_dirs("/a::/b:"), (std::vector<std::filesystem::path>{"/a", "/b"}));
}

// What the login screen would offer, and the name the hint gives it.
struct Case {
  const char* what;
  std::vector<std::pair<std::string, std::string>> files;  // path under the first folder, text
  std::optional<std::string> expected;
};

TEST(GnomeHint, FindsGnomeOnXorgOnlyWhereItsSessionIsInstalled) {
  const std::string entry = "[Desktop Entry]\nName=GNOME on Xorg\nName[de]=GNOME unter Xorg\n";
  const std::vector<Case> cases = {
      {"no X11 session (GNOME 49 and later)", {}, std::nullopt},
      {"only the Wayland session", {{"wayland-sessions/gnome.desktop", entry}}, std::nullopt},
      {"GNOME's own", {{"xsessions/gnome-xorg.desktop", entry}}, "GNOME on Xorg"},
      {"Ubuntu's",
       {{"xsessions/ubuntu-xorg.desktop", "[Desktop Entry]\nName=Ubuntu on Xorg\n"}},
       "Ubuntu on Xorg"},
      {"a name outside the main group is not the session's",
       {{"xsessions/gnome-xorg.desktop", "[Desktop Action x]\nName=Other\n"}},
       std::nullopt},
  };
  for (const Case& c : cases) {
    TempFolder first;
    TempFolder second;
    for (const auto& [path, text] : c.files)
      write_file(first.path() / path, text);
    EXPECT_EQ(gnome_xorg_session_name({second.path(), first.path()}), c.expected) << c.what;
  }
}

TEST(GnomeHint, TheNoteNamesTheXorgSessionOnlyWhenThereIsOne) {
  const std::string without = gnome_extension_note("petalune@com.petalune", std::nullopt);
  EXPECT_NE(without.find("gnome-extensions enable petalune@com.petalune"), std::string::npos);
  EXPECT_EQ(without.find("Xorg"), std::string::npos) << without;
  const std::string with = gnome_extension_note("petalune@com.petalune", "GNOME on Xorg");
  EXPECT_NE(with.find("log in to \"GNOME on Xorg\""), std::string::npos) << with;
}

}  // namespace
}  // namespace petalune::gtk
