// Where the status item's icon file is looked for.
#pragma once

#include <filesystem>

namespace petalune {

// The relative path used when neither installed location holds the icon; it
// is resolved against the working folder when the file is opened.
inline const std::filesystem::path kRelativeIconPath = std::filesystem::path("icons") / "icon.png";

// In order: <resource dir>/icons/icon.png when anything exists there; else
// <executable's dir>/../../icons/icon.png resolved to an absolute path without
// links or "..", when that file exists; else the relative path.
std::filesystem::path choose_icon_path(const std::filesystem::path& resource_dir,
                                       const std::filesystem::path& executable);

}  // namespace petalune
