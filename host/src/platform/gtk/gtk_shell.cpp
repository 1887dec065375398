#include "gtk_shell.hpp"

#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "about_dialog.hpp"
#include "page_scheme.hpp"
#include "png_image.hpp"
#include "posix/child_process.hpp"
#include "posix/private_file.hpp"
#include "session_probe.hpp"
#include "user_folders.hpp"
#include "web_view_tuning.hpp"

namespace petalune::gtk {

GtkShell::GtkShell(const AppConfig& config, const DesktopParts& parts,
                   std::optional<std::filesystem::path> private_folder)
    : parts_(parts),
      config_(config),
      private_folder_(std::move(private_folder)),
      status_menu_(std::string(config.identifier)) {}

GtkShell::~GtkShell() {
  gnome_overlay_.reset();  // it shows and hides the window
  main_window_.reset();
  if (web_context_ != nullptr) {
    g_object_unref(web_context_);
  }
}

Result<std::unique_ptr<GtkShell>> open_gtk_shell(
    const AppConfig& config, const std::optional<std::filesystem::path>& private_folder) {
  // The overlay needs to place its own window, stay above others and let
  // clicks through: an X11 client does it with an input shape, a Wayland
  // client only as a layer surface. GTK takes its backend once, here.
  // A named value, not a temporary: GCC 14 takes a reference returned for a
  // temporary argument for a dangling one (the row is a static).
  const SessionFacts facts = probe_session();
  const DesktopParts& parts = choose_desktop_parts(facts);
  gdk_set_allowed_backends(gdk_backend(parts.window));
  g_set_prgname("petalune");
  g_set_application_name(std::string(config.product_name).c_str());
  set_web_process_environment();
  if (!gtk_init_check(nullptr, nullptr)) {
    return Error{parts.window == OverlayWindowKind::layer_surface
                     ? "cannot open the Wayland display"
                     : "cannot open the X11 display"};
  }
  return std::make_unique<GtkShell>(config, parts, private_folder);
}

Result<std::unique_ptr<Shell>> build_gtk_shell(
    const AppConfig& config, const std::optional<std::filesystem::path>& private_folder) {
  Result<std::unique_ptr<GtkShell>> shell = open_gtk_shell(config, private_folder);
  if (!shell) {
    return shell.error();
  }
  return std::unique_ptr<Shell>(std::move(shell).value());
}

// ---- Application and event loop ----

int GtkShell::run(ReadyHandler on_ready) {
  main_thread_.mark_current();
  main_thread_.set_loop_running(true);
  on_ready_ = std::move(on_ready);
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* shell = static_cast<GtkShell*>(data);
        Status created = shell->create_windows();
        if (shell->on_ready_) {
          shell->on_ready_(created);
        }
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
  gtk_main();
  main_thread_.set_loop_running(false);
  return 0;
}

Status GtkShell::create_windows() {
  web_context_ = webkit_web_context_new();
  // One page, shown for as long as the program runs: no page cache.
  webkit_web_context_set_cache_model(web_context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  register_page_scheme(web_context_);
  for (const WindowConfig& window : config_.windows) {
    if (!window.created_at_start) {
      continue;
    }
    if (window.label != kMainWindowLabel) {
      return Error{"cannot create window " + std::string(window.label) +
                   ": only the overlay window is known"};
    }
    // Where nothing lets clicks through the overlay yet, it is not shown at
    // creation: the hiding keeps it out of sight until something does.
    const bool catches_clicks = parts_.clicks != ClickThrough::input_shape;
    WindowConfig config = window;
    config.visible = window.visible && !catches_clicks;
    const DrawingPath path = drawing_path_override_.value_or(
        choose_drawing_path(running_engine_release(), parts_.window));
    main_window_ = OverlayWindow::create(config, web_context_, page_uri(window.page), main_thread_,
                                         web_view_observer_, parts_.window, path);
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(main_window_->web_view()));
    if (!config.visible) {
      // Realized with its web view shown, so that it has its size and the
      // set-up step can lay it over the display; the window itself waits.
      gtk_widget_show(GTK_WIDGET(main_window_->web_view()));
      gtk_widget_realize(toplevel);
    }
    hiding_ = std::make_unique<OverlayHiding>(
        toplevel, parts_.hiding, catches_clicks,
        [window = std::weak_ptr<OverlayWindow>(main_window_)](bool shown) {
          if (auto overlay = window.lock()) {
            overlay->set_page_hidden(!shown);
          }
        });
    if (parts_.clicks == ClickThrough::none) {
      // Never shown: it would catch clicks.
      std::fprintf(stderr, "%s\n", parts_.note);
      std::fflush(stderr);
    }
    if (parts_.extension == GnomeExtension::required) {
      GnomeOverlay::Claimed claimed;
      if (parts_.clicks == ClickThrough::gnome_extension) {
        claimed = [this](bool taken) { hiding_->set(HideReason::kCatchesClicks, !taken); };
      }
      gnome_overlay_ =
          std::make_unique<GnomeOverlay>(toplevel, GnomeOverlay::Need::required, claimed);
    } else if (parts_.extension == GnomeExtension::optional) {
      gnome_overlay_ = std::make_unique<GnomeOverlay>(toplevel, GnomeOverlay::Need::optional);
    }
  }
  if (parts_.pointer == PointerSource::kwin_script) {
    kwin_cursor_ = KwinCursor::start(private_folder_);
  }
  return success();
}

Status GtkShell::run_on_main_thread(std::function<void()> request) {
  return main_thread_.run_and_wait(std::move(request));
}

Status GtkShell::set_activation_policy(ActivationPolicy) {
  // Linux desktops have no such policy: the overlay keeps out of taskbars
  // and pagers (as an unmanaged window or a layer surface), and the program
  // opens no other window to switch to.
  return success();
}

std::shared_ptr<Window> GtkShell::window(std::string_view label) {
  if (label == kMainWindowLabel && main_window_ && main_window_->web_view() != nullptr) {
    return main_window_;
  }
  return nullptr;
}

Result<CursorPosition> GtkShell::cursor_position() {
  switch (parts_.pointer) {
    case PointerSource::gnome_extension:
      // Through XWayland the X pointer stands still over native windows; the
      // shell's extension knows where it is.
      if (!gnome_overlay_) {
        return Error{"the overlay is not made yet"};
      }
      return gnome_overlay_->pointer();
    case PointerSource::none:
      return Error{"this desktop tells no pointer position"};
    case PointerSource::gdk:
    case PointerSource::kwin_script:
      break;
  }
  return main_thread_.call([this]() -> Result<CursorPosition> {
    Result<LogicalPoint> point = logical_pointer();
    if (!point) {
      return point.error();
    }
    // GDK and KWin speak logical pixels; one scale holds for each monitor.
    GdkMonitor* monitor = gdk_display_get_monitor_at_point(
        gdk_display_get_default(), static_cast<int>(point->x), static_cast<int>(point->y));
    const int scale = monitor != nullptr ? gdk_monitor_get_scale_factor(monitor) : 1;
    return CursorPosition{point->x * scale, point->y * scale};
  });
}

Result<LogicalPoint> GtkShell::logical_pointer() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) {
    return Error{"no display"};
  }
  if (parts_.pointer == PointerSource::kwin_script) {
    // GDK knows the pointer only over our own surfaces, which take no
    // input: its answer would be a stale place. Without a compositor that
    // reports the pointer there is none to give.
    std::optional<LogicalPoint> reported = kwin_cursor_ ? kwin_cursor_->latest() : std::nullopt;
    if (!reported) {
      return Error{"this compositor reports no pointer position"};
    }
    return *reported;
  }
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
  if (pointer == nullptr) {
    return Error{"no pointer device"};
  }
  LogicalPoint point;
  GdkScreen* screen = nullptr;
  gdk_device_get_position_double(pointer, &screen, &point.x, &point.y);
  return point;
}

void GtkShell::watch_power(std::function<void(PowerState)> changed) {
  power_changed_ = std::move(changed);
  if (!power_watch_) {
    power_watch_ = std::make_unique<PowerWatch>([this](PowerState power) {
      if (power_changed_) {
        power_changed_(power);
      }
    });
  }
}

// ---- Menus and the status item ----

Status GtkShell::create_menu(std::span<const MenuEntry> entries) {
  return status_menu_.create_menu(entries);
}

Status GtkShell::set_label(std::string_view id, std::string_view label) {
  return status_menu_.set_label(id, label);
}

Status GtkShell::set_checked(std::string_view id, bool checked) {
  return status_menu_.set_checked(id, checked);
}

Status GtkShell::create_status_item(const RgbaImage& icon, std::string_view tooltip) {
  Result<std::filesystem::path> file = icon_file_for(icon);
  if (!file) {
    return file.error();
  }
  return status_menu_.create_status_item(*file, tooltip);
}

Result<std::filesystem::path> GtkShell::icon_file_for(const RgbaImage& icon) {
  // The panel draws the icon from a file. Usually the pixels are those of the
  // icon file just decoded; otherwise they go to a private file of ours.
  if (last_decoded_ && last_decoded_->second.width == icon.width &&
      last_decoded_->second.height == icon.height && last_decoded_->second.pixels == icon.pixels) {
    return last_decoded_->first;
  }
  // Only into the folder that holds the lock, which no one else may write.
  if (!private_folder_) {
    return Error{"no private folder to write the status icon's file into"};
  }
  Result<std::string> png = encode_png(icon);
  if (!png) {
    return png.error();
  }
  Result<std::filesystem::path> written =
      write_fresh_private_file(*private_folder_, "com.petalune.status-icon.png", *png);
  if (written) {
    written_icon_ = *written;
  }
  return written;
}

void GtkShell::set_menu_handler(MenuHandler handler) {
  status_menu_.set_handler(std::move(handler));
}

// ---- Files and resources ----

Result<RgbaImage> GtkShell::decode_png(const std::filesystem::path& path) {
  Result<RgbaImage> image = decode_image_file(path);
  if (image) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (!error) {
      last_decoded_.emplace(absolute, *image);
    }
  }
  return image;
}

Result<std::filesystem::path> GtkShell::resource_dir() {
  return resource_folder();
}

Result<std::filesystem::path> GtkShell::executable_path() {
  return running_executable();
}

std::optional<std::filesystem::path> GtkShell::config_dir() {
  return user_config_folder();
}

// ---- Child processes and dialogs ----

Status GtkShell::open_url(std::string_view url) {
  return start_child_process({"xdg-open", std::string(url)});
}

Status GtkShell::show_about(const AboutBox& box) {
  return main_thread_.call([&] { return show_about_dialog(box); });
}

void GtkShell::exit(int code) {
  if (kwin_cursor_) {
    kwin_cursor_->stop();
  }
  if (written_icon_) {
    std::error_code ignored;
    std::filesystem::remove(*written_icon_, ignored);
  }
  std::fflush(nullptr);
  // At once: no destructors, no atexit handlers. The web processes notice
  // their parent's end on their own.
  std::_Exit(code);
}

}  // namespace petalune::gtk
