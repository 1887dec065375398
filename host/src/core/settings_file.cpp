// Where settings.json lives, reading it once at start-up and rewriting it
// after each change. Neither direction ever reports a failure: the record in
// memory is what counts while the program runs.
#include <fstream>
#include <system_error>

#include "app_config.hpp"
#include "core/settings.hpp"
#include "shell/shell.hpp"

namespace petalune {

namespace {

std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return std::nullopt;
  std::string text;
  char buffer[4096];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
  // bad: a read error, for example when the path names a folder.
  if (in.bad())
    return std::nullopt;
  return text;
}

}  // namespace

std::optional<std::filesystem::path> settings_path(Shell& shell) {
  std::optional<std::filesystem::path> config = shell.config_dir();
  if (!config)
    return std::nullopt;
  return *config / kAppConfig.identifier / "settings.json";
}

AppSettings load_settings(const std::optional<std::filesystem::path>& path) {
  if (!path)
    return AppSettings{};
  try {
    if (std::optional<std::string> text = read_whole_file(*path))
      return parse_settings(*text);
  } catch (...) {
    // Out of memory or a failing stream: the defaults, like any unreadable file.
  }
  return AppSettings{};
}

void save_settings(const std::optional<std::filesystem::path>& path, const AppSettings& settings) {
  if (!path)
    return;
  try {
    std::error_code ignored;
    if (path->has_parent_path())
      std::filesystem::create_directories(path->parent_path(), ignored);
    const std::string text = format_settings(settings);
    // In place: truncate and write, no temporary file and no rename. A failed
    // write leaves what it leaves; the next save replaces it.
    std::ofstream out(*path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  } catch (...) {
    // A change that cannot be stored still takes effect for this run.
  }
}

}  // namespace petalune
