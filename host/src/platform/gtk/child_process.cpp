#include "child_process.hpp"

#include <glib.h>

namespace petalune::gtk {

Status spawn_detached(const std::vector<std::string>& argv) {
  if (argv.empty() || argv.front().empty()) {
    return Error{"no program to start"};
  }
  std::vector<gchar*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) {
    args.push_back(const_cast<gchar*>(arg.c_str()));
  }
  args.push_back(nullptr);

  GPid pid = 0;
  GError* error = nullptr;
  const auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD);
  if (!g_spawn_async(nullptr, args.data(), nullptr, flags, nullptr, nullptr, &pid, &error)) {
    Error failure{std::string("cannot start ") + argv.front() + ": " + error->message};
    g_error_free(error);
    return failure;
  }
  g_child_watch_add(
      pid, [](GPid child, gint, gpointer) { g_spawn_close_pid(child); }, nullptr);
  return success();
}

}  // namespace petalune::gtk
