// Reports the machine's power state from the system bus: UPower's OnBattery,
// and the power profile of the power profiles service (power-profiles-daemon,
// or another service offering its interface), under the name current
// releases use and under the one older releases use. A service that is
// missing counts as mains power and no profile; one that appears, goes or
// changes later is reported then.
#pragma once

#include <gio/gio.h>

#include <functional>

#include "shell/shell.hpp"

namespace petalune::gtk {

class PowerWatch {
 public:
  // Called on the main thread; repeats are possible.
  using Report = std::function<void(PowerState)>;

  // Main thread.
  explicit PowerWatch(Report changed);
  ~PowerWatch();
  PowerWatch(const PowerWatch&) = delete;
  PowerWatch& operator=(const PowerWatch&) = delete;

 private:
  // One service: its name (also its interface's), object and the property
  // read from it.
  struct Source {
    PowerWatch* owner;
    const char* name;
    const char* path;
    GDBusProxy* proxy = nullptr;
  };

  static void on_proxy(GObject*, GAsyncResult* result, gpointer source);
  static void on_properties_changed(GDBusProxy*, GVariant*, const char* const*, gpointer self);
  static void on_owner_changed(GObject*, GParamSpec*, gpointer self);
  void report();

  Report report_;
  GCancellable* cancellable_;
  Source sources_[3] = {
      {this, "org.freedesktop.UPower", "/org/freedesktop/UPower"},
      {this, "org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles"},
      {this, "net.hadess.PowerProfiles", "/net/hadess/PowerProfiles"},
  };
};

}  // namespace petalune::gtk
