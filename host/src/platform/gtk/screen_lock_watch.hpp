// Reports, from the desktop's D-Bus services, whether the screen is locked
// or the screen saver is up: GNOME's and the freedesktop (KDE) screen
// saver's ActiveChanged signals on the session bus, and logind's LockedHint
// of our session on the system bus. Each source reports on its own; one that
// is missing never reports, so it never keeps the overlay hidden.
#pragma once

#include <gio/gio.h>

#include <functional>

namespace petalune::gtk {

class ScreenLockWatch {
 public:
  // Called on the main thread; repeats are possible.
  using Report = std::function<void(bool active)>;

  // Main thread. `saver`: the screen saver or lock screen of the desktop;
  // `locked`: the login manager's lock mark on the session.
  ScreenLockWatch(Report saver, Report locked);
  ~ScreenLockWatch();
  ScreenLockWatch(const ScreenLockWatch&) = delete;
  ScreenLockWatch& operator=(const ScreenLockWatch&) = delete;

 private:
  // One screen saver service: its well-known name, object and interface.
  struct Saver {
    ScreenLockWatch* owner;
    const char* name;  // also its interface's name
    const char* path;
    bool active = false;
    bool heard = false;  // a signal came: a late answer to GetActive is stale
  };

  static void on_session_bus(GObject*, GAsyncResult* result, gpointer self);
  static void on_system_bus(GObject*, GAsyncResult* result, gpointer self);
  static void on_saver_signal(GDBusConnection*, const char* sender, const char* path,
                              const char* interface, const char* signal, GVariant* parameters,
                              gpointer saver);
  static void on_saver_answer(GObject* bus, GAsyncResult* result, gpointer saver);
  static void on_session_path(GObject* bus, GAsyncResult* result, gpointer self);
  static void on_session_properties(GDBusConnection*, const char* sender, const char* path,
                                    const char* interface, const char* signal, GVariant* parameters,
                                    gpointer self);
  static void on_locked_hint(GObject* bus, GAsyncResult* result, gpointer self);

  void report_saver();
  void read_locked_hint();

  Report report_saver_;
  Report report_locked_;
  GCancellable* cancellable_;
  GDBusConnection* session_bus_ = nullptr;
  GDBusConnection* system_bus_ = nullptr;
  Saver savers_[2] = {{this, "org.gnome.ScreenSaver", "/org/gnome/ScreenSaver"},
                      {this, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver"}};
  guint saver_subscriptions_[2] = {0, 0};
  char* session_path_ = nullptr;
  guint session_subscription_ = 0;
};

}  // namespace petalune::gtk
