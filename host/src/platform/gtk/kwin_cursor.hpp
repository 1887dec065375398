// The pointer's place under KWin on Wayland, where a client cannot ask for
// it: a small KWin script, loaded at run time through KWin's scripting
// D-Bus interface, reads workspace.cursorPos whenever the pointer moves and
// calls the program back on the session bus with it.
#pragma once

#include <gio/gio.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace petalune::gtk {

// A point in the compositor's logical pixels.
struct LogicalPoint {
  double x = 0;
  double y = 0;
};

class KwinCursor {
 public:
  // Main thread. Loads the script into the KWin that owns org.kde.KWin on
  // the session bus, from a file written into folder (the one that holds the
  // program's lock); none when there is no folder, no such KWin, or it
  // refuses.
  static std::unique_ptr<KwinCursor> start(const std::optional<std::filesystem::path>& folder);
  ~KwinCursor();
  KwinCursor(const KwinCursor&) = delete;
  KwinCursor& operator=(const KwinCursor&) = delete;

  // Any thread: the place KWin last reported; none before its first report.
  std::optional<LogicalPoint> latest() const;

  // Main thread, when the program quits: KWin stops running the script.
  void stop();

 private:
  explicit KwinCursor(GDBusConnection* bus);
  static GDBusMessage* on_message(GDBusConnection* bus, GDBusMessage* message, gboolean incoming,
                                  gpointer self);

  GDBusConnection* bus_;
  // KWin's unique bus name: reports from anyone else are not taken.
  std::string kwin_;
  std::filesystem::path script_file_;
  guint filter_ = 0;
  mutable std::mutex mutex_;
  std::optional<LogicalPoint> latest_;
};

}  // namespace petalune::gtk
