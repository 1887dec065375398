// The overlay and Petalune's GNOME Shell extension. On GNOME's Wayland
// session the window is an X11 window through XWayland, which does not hand
// its empty input shape on to the shell; the extension makes the shell pass
// clicks through it instead, keeps it below the top bar, hides it over
// full-screen windows and tells where the pointer is. So there the overlay
// is shown only while the extension is there (it may come and go while we
// run); without it, one line on stderr says how to get it. On GNOME on Xorg
// the X server already lets clicks through; the extension, when enabled,
// only keeps the blossoms below the top bar and its menus.
#pragma once

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <functional>
#include <mutex>
#include <string>

#include "shell/shell.hpp"

namespace petalune::gtk {

class GnomeOverlay {
 public:
  enum class Need {
    required,  // shown only while the extension is there (GNOME Wayland)
    optional,  // shown anyway; handed to the extension when it is there
  };
  // Main thread, with Need::required: whether the extension now lets
  // clicks through the window (it has claimed it) or not (it is gone).
  using Claimed = std::function<void(bool claimed)>;

  // Main thread. window: the overlay's toplevel, realized (it has its X id);
  // with Need::required not yet shown: `claimed` says when it may be.
  GnomeOverlay(GtkWidget* window, Need need, Claimed claimed = {});
  ~GnomeOverlay();
  GnomeOverlay(const GnomeOverlay&) = delete;
  GnomeOverlay& operator=(const GnomeOverlay&) = delete;

  // Any thread: the pointer in device pixels of the X screen the overlay is
  // on; an error while the extension is not there or has not shown it yet.
  Result<CursorPosition> pointer();

 private:
  static void on_appeared(GDBusConnection* bus, const gchar* name, const gchar* owner,
                          gpointer self);
  static void on_vanished(GDBusConnection* bus, const gchar* name, gpointer self);
  static void on_claimed(GObject* bus, GAsyncResult* result, gpointer self);
  static gboolean on_claim_again(gpointer self);
  // Main thread: asks the extension (at owner_ on bus_) to take the window.
  void claim();
  void stop_claiming_again();
  // Main thread: the extension is not there (gone, or its name held by a
  // program that is not GNOME Shell); the window must not be shown.
  void forget_extension();

  GtkWidget* window_;
  const Need need_;
  const Claimed claimed_;
  guint watch_ = 0;
  GCancellable* cancellable_;
  bool noted_absent_ = false;
  std::string noted_impostor_;  // the last owner of the name said not to be the shell
  guint claim_again_ = 0;       // the timer of a claim to make again
  // While the extension owns its name: the bus and its unique name there,
  // which is GNOME Shell's. Read by the tracker thread.
  std::mutex mutex_;
  GDBusConnection* bus_ = nullptr;
  std::string owner_;
};

}  // namespace petalune::gtk
