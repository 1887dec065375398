#include "gnome_overlay.hpp"

#include <gdk/gdkx.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "gnome_hint.hpp"

namespace petalune::gtk {

namespace {

constexpr const char* kBusName = "com.petalune.Shell";
constexpr const char* kObjectPath = "/com/petalune/Shell";
constexpr const char* kInterface = "com.petalune.Shell1";
// The tracker asks every 24 ms; a shell that is this slow to answer gets
// the pass skipped rather than a stale position.
constexpr int kPointerTimeoutMs = 200;
// A claim the extension did not take (an error, or no answer in time) is
// made again while the extension is there: left alone, the overlay would
// stay hidden until a restart.
constexpr int kClaimTimeoutMs = 10000;
constexpr guint kClaimAgainMs = 1000;
// The bus daemon answers at once; a bus that does not is no place to trust.
constexpr int kShellOwnerTimeoutMs = 2000;

// The extension runs inside GNOME Shell, so the connection that owns its
// name owns org.gnome.Shell too. With the extension off, any client of the
// bus may take the name; believed, it would have the overlay shown with
// nothing to let clicks through it.
bool owned_by_gnome_shell(GDBusConnection* bus, const char* owner) {
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner",
      g_variant_new("(s)", "org.gnome.Shell"), G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE,
      kShellOwnerTimeoutMs, nullptr, nullptr);
  if (reply == nullptr) {
    return false;
  }
  const gchar* shell = nullptr;
  g_variant_get(reply, "(&s)", &shell);
  const bool same = g_strcmp0(shell, owner) == 0;
  g_variant_unref(reply);
  return same;
}

void note_impostor(const char* owner) {
  std::fprintf(stderr, "Petalune: %s is owned by %s, which is not GNOME Shell: ignored\n", kBusName,
               owner);
  std::fflush(stderr);
}

void note_missing_extension() {
  const std::string note =
      gnome_extension_note(PETALUNE_GNOME_EXTENSION_UUID,
                           gnome_xorg_session_name(xdg_data_dirs(std::getenv("XDG_DATA_DIRS"))));
  std::fprintf(stderr, "%s\n", note.c_str());
  std::fflush(stderr);
}

}  // namespace

GnomeOverlay::GnomeOverlay(GtkWidget* window, Need need, Claimed claimed)
    : window_(window),
      need_(need),
      claimed_(std::move(claimed)),
      cancellable_(g_cancellable_new()) {
  watch_ = g_bus_watch_name(G_BUS_TYPE_SESSION, kBusName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                            &GnomeOverlay::on_appeared, &GnomeOverlay::on_vanished, this, nullptr);
}

GnomeOverlay::~GnomeOverlay() {
  stop_claiming_again();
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
  if (!owned_by_gnome_shell(bus, owner)) {
    if (self->noted_impostor_ != owner) {
      self->noted_impostor_ = owner;
      note_impostor(owner);
    }
    self->forget_extension();
    return;
  }
  {
    std::lock_guard lock(self->mutex_);
    if (self->bus_ != nullptr) {
      g_object_unref(self->bus_);
    }
    self->bus_ = G_DBUS_CONNECTION(g_object_ref(bus));
    self->owner_ = owner;
  }
  self->noted_absent_ = false;
  self->stop_claiming_again();
  self->claim();
}

void GnomeOverlay::claim() {
  GDBusConnection* bus = nullptr;
  {
    std::lock_guard lock(mutex_);
    if (bus_ == nullptr) {
      return;
    }
    bus = G_DBUS_CONNECTION(g_object_ref(bus_));
  }
  // Claimed first, shown once the extension has taken it: shown before, the
  // window would catch clicks until the extension found it.
  const auto xid = static_cast<guint32>(GDK_WINDOW_XID(gtk_widget_get_window(window_)));
  std::string owner;
  {
    std::lock_guard lock(mutex_);
    owner = owner_;
  }
  g_dbus_connection_call(bus, owner.c_str(), kObjectPath, kInterface, "Claim",
                         g_variant_new("(u)", xid), nullptr, G_DBUS_CALL_FLAGS_NONE,
                         kClaimTimeoutMs, cancellable_, &GnomeOverlay::on_claimed, this);
  g_object_unref(bus);
}

void GnomeOverlay::on_claimed(GObject* bus, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  if (reply == nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    g_error_free(error);  // we are going away
    return;
  }
  auto* self = static_cast<GnomeOverlay*>(data);
  bool there = false;
  {
    std::lock_guard lock(self->mutex_);
    there = self->bus_ != nullptr;
  }
  if (reply == nullptr) {
    g_error_free(error);
    // Gone meanwhile: its disappearance hid the window, and its return
    // claims again. Still there: it could not take the claim now.
    if (there && self->claim_again_ == 0) {
      self->claim_again_ = g_timeout_add(kClaimAgainMs, &GnomeOverlay::on_claim_again, self);
    }
    return;
  }
  g_variant_unref(reply);
  if (there && self->need_ == Need::required && self->claimed_) {
    self->claimed_(true);
  }
}

gboolean GnomeOverlay::on_claim_again(gpointer data) {
  auto* self = static_cast<GnomeOverlay*>(data);
  self->claim_again_ = 0;
  self->claim();
  return G_SOURCE_REMOVE;
}

void GnomeOverlay::stop_claiming_again() {
  if (claim_again_ != 0) {
    g_source_remove(claim_again_);
    claim_again_ = 0;
  }
}

void GnomeOverlay::on_vanished(GDBusConnection*, const gchar*, gpointer data) {
  static_cast<GnomeOverlay*>(data)->forget_extension();
}

void GnomeOverlay::forget_extension() {
  {
    std::lock_guard lock(mutex_);
    if (bus_ != nullptr) {
      g_object_unref(bus_);
      bus_ = nullptr;
    }
    owner_.clear();
  }
  stop_claiming_again();
  if (need_ == Need::optional) {
    return;
  }
  if (claimed_) {
    claimed_(false);
  }
  if (!noted_absent_) {
    noted_absent_ = true;
    note_missing_extension();
  }
}

Result<CursorPosition> GnomeOverlay::pointer() {
  GDBusConnection* bus = nullptr;
  std::string owner;
  {
    std::lock_guard lock(mutex_);
    if (bus_ == nullptr) {
      return Error{"Petalune's GNOME Shell extension is not there"};
    }
    bus = G_DBUS_CONNECTION(g_object_ref(bus_));
    owner = owner_;
  }
  // To the connection found to be GNOME Shell's, not to whoever holds the
  // name by now.
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, owner.c_str(), kObjectPath, kInterface, "Pointer", nullptr, G_VARIANT_TYPE("(ii)"),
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
  // The extension answers in the X screen's pixels, where the overlay's
  // position is read too (the shell's own logical pixels differ where
  // XWayland scales natively).
  return CursorPosition{static_cast<double>(x), static_cast<double>(y)};
}

}  // namespace petalune::gtk
