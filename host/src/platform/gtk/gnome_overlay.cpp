#include "gnome_overlay.hpp"

#include <gdk/gdkx.h>

#include <cstdio>
#include <utility>

namespace petalune::gtk {

namespace {

constexpr const char* kBusName = "com.petalune.Shell";
constexpr const char* kObjectPath = "/com/petalune/Shell";
constexpr const char* kInterface = "com.petalune.Shell1";
// The tracker asks every 24 ms; a shell that is this slow to answer gets
// the pass skipped rather than a stale position.
constexpr int kPointerTimeoutMs = 200;

}  // namespace

std::string gnome_extension_note() {
  return std::string(
             "Petalune: the overlay is hidden: on GNOME's Wayland session it needs Petalune's "
             "GNOME Shell extension to let clicks through; enable it with "
             "\"gnome-extensions enable ") +
         PETALUNE_GNOME_EXTENSION_UUID +
         "\" (log out and in first if Petalune was just installed), or log in to \"GNOME on Xorg\"";
}

GnomeOverlay::GnomeOverlay(GtkWidget* window, Need need, Claimed claimed)
    : window_(window),
      need_(need),
      claimed_(std::move(claimed)),
      cancellable_(g_cancellable_new()) {
  watch_ = g_bus_watch_name(G_BUS_TYPE_SESSION, kBusName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                            &GnomeOverlay::on_appeared, &GnomeOverlay::on_vanished, this, nullptr);
}

GnomeOverlay::~GnomeOverlay() {
  g_cancellable_cancel(cancellable_);
  g_object_unref(cancellable_);
  g_bus_unwatch_name(watch_);
  std::lock_guard lock(mutex_);
  if (bus_ != nullptr) {
    g_object_unref(bus_);
  }
}

void GnomeOverlay::on_appeared(GDBusConnection* bus, const gchar*, const gchar* owner,
                               gpointer data) {
  auto* self = static_cast<GnomeOverlay*>(data);
  {
    std::lock_guard lock(self->mutex_);
    if (self->bus_ != nullptr) {
      g_object_unref(self->bus_);
    }
    self->bus_ = G_DBUS_CONNECTION(g_object_ref(bus));
  }
  self->noted_absent_ = false;
  // Claimed first, shown once the extension has taken it: shown before, the
  // window would catch clicks until the extension found it.
  const auto xid = static_cast<guint32>(GDK_WINDOW_XID(gtk_widget_get_window(self->window_)));
  g_dbus_connection_call(bus, owner, kObjectPath, kInterface, "Claim", g_variant_new("(u)", xid),
                         nullptr, G_DBUS_CALL_FLAGS_NONE, -1, self->cancellable_,
                         &GnomeOverlay::on_claimed, self);
}

void GnomeOverlay::on_claimed(GObject* bus, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  if (reply == nullptr) {
    // Cancelled (we are going away), or the extension left meanwhile: its
    // disappearance hides the window, so nothing to do.
    g_error_free(error);
    return;
  }
  g_variant_unref(reply);
  auto* self = static_cast<GnomeOverlay*>(data);
  bool there = false;
  {
    std::lock_guard lock(self->mutex_);
    there = self->bus_ != nullptr;
  }
  if (there && self->need_ == Need::required && self->claimed_) {
    self->claimed_(true);
  }
}

void GnomeOverlay::on_vanished(GDBusConnection*, const gchar*, gpointer data) {
  auto* self = static_cast<GnomeOverlay*>(data);
  {
    std::lock_guard lock(self->mutex_);
    if (self->bus_ != nullptr) {
      g_object_unref(self->bus_);
      self->bus_ = nullptr;
    }
  }
  if (self->need_ == Need::optional) {
    return;
  }
  if (self->claimed_) {
    self->claimed_(false);
  }
  if (!self->noted_absent_) {
    self->noted_absent_ = true;
    std::fprintf(stderr, "%s\n", gnome_extension_note().c_str());
    std::fflush(stderr);
  }
}

Result<CursorPosition> GnomeOverlay::pointer() {
  GDBusConnection* bus = nullptr;
  {
    std::lock_guard lock(mutex_);
    if (bus_ == nullptr) {
      return Error{"Petalune's GNOME Shell extension is not there"};
    }
    bus = G_DBUS_CONNECTION(g_object_ref(bus_));
  }
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, kBusName, kObjectPath, kInterface, "Pointer", nullptr, G_VARIANT_TYPE("(ii)"),
      G_DBUS_CALL_FLAGS_NONE, kPointerTimeoutMs, nullptr, &error);
  g_object_unref(bus);
  if (reply == nullptr) {
    Error failed{error->message};
    g_error_free(error);
    return failed;
  }
  gint32 x = 0;
  gint32 y = 0;
  g_variant_get(reply, "(ii)", &x, &y);
  g_variant_unref(reply);
  // The shell's stage is in logical pixels; XWayland's X screen, where the
  // overlay's position is read, uses the same ones.
  return CursorPosition{static_cast<double>(x), static_cast<double>(y)};
}

}  // namespace petalune::gtk
