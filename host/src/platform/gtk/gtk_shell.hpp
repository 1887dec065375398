// The Linux desktop shell: GTK 3 main loop, the WebKitGTK overlay, an Ayatana
// AppIndicator status item. The overlay is an X11 window (also through
// XWayland) or a Wayland layer surface, as the desktop's parts say.
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app_config.hpp"
#include "desktop_parts.hpp"
#include "gnome_overlay.hpp"
#include "kwin_cursor.hpp"
#include "main_thread.hpp"
#include "overlay_hiding.hpp"
#include "overlay_window.hpp"
#include "power_watch.hpp"
#include "shell/shell.hpp"
#include "status_menu.hpp"

namespace petalune::gtk {

class GtkShell final : public Shell {
 public:
  GtkShell(const AppConfig& config, const DesktopParts& parts,
           std::optional<std::filesystem::path> private_folder);
  ~GtkShell() override;

  int run(ReadyHandler on_ready) override;
  Status run_on_main_thread(std::function<void()> request) override;
  Status set_activation_policy(ActivationPolicy policy) override;
  std::shared_ptr<Window> window(std::string_view label) override;
  Result<CursorPosition> cursor_position() override;
  void watch_power(std::function<void(PowerState)> changed) override;

  Status create_menu(std::span<const MenuEntry> entries) override;
  Status set_label(std::string_view id, std::string_view label) override;
  Status set_checked(std::string_view id, bool checked) override;
  Status create_status_item(const RgbaImage& icon, std::string_view tooltip) override;
  void set_menu_handler(MenuHandler handler) override;

  Result<RgbaImage> decode_png(const std::filesystem::path& path) override;
  Result<std::filesystem::path> resource_dir() override;
  Result<std::filesystem::path> executable_path() override;
  std::optional<std::filesystem::path> config_dir() override;

  Status open_url(std::string_view url) override;
  Status show_about(const AboutBox& box) override;
  [[noreturn]] void exit(int code) override;

  // Called on the main thread with each web view the shell creates, before
  // its page starts loading. For test builds that need to reach the page.
  using WebViewObserver = std::function<void(WebKitWebView*)>;
  void set_web_view_observer(WebViewObserver observer) { web_view_observer_ = std::move(observer); }
  // For test builds that compare the drawing paths: this one instead of the
  // one chosen for the engine. Before run().
  void set_drawing_path(DrawingPath path) { drawing_path_override_ = path; }

 private:
  Status create_windows();
  Result<std::filesystem::path> icon_file_for(const RgbaImage& icon);
  // Main thread: the pointer in the compositor's logical pixels.
  Result<LogicalPoint> logical_pointer();

  // The overlay's parts on this desktop, chosen before GTK opened it.
  const DesktopParts& parts_;
  const AppConfig& config_;
  // Where the status icon's file and the KWin script go; see build_gtk_shell.
  const std::optional<std::filesystem::path> private_folder_;
  MainThread main_thread_;
  WebKitWebContext* web_context_ = nullptr;
  std::shared_ptr<OverlayWindow> main_window_;
  std::unique_ptr<OverlayHiding> hiding_;
  // The pointer as KWin reports it, where the parts ask KWin; none where
  // no KWin answers.
  std::unique_ptr<KwinCursor> kwin_cursor_;
  // Where the parts use it: hands the overlay to Petalune's GNOME Shell
  // extension.
  std::unique_ptr<GnomeOverlay> gnome_overlay_;
  // Made when the core first asks for the power state.
  std::unique_ptr<PowerWatch> power_watch_;
  std::function<void(PowerState)> power_changed_;
  StatusMenu status_menu_;
  WebViewObserver web_view_observer_;
  std::optional<DrawingPath> drawing_path_override_;
  ReadyHandler on_ready_;
  // The file last decoded, so a status icon made from it can name the file
  // instead of writing the pixels out again.
  std::optional<std::pair<std::filesystem::path, RgbaImage>> last_decoded_;
  std::optional<std::filesystem::path> written_icon_;
};

// Chooses the desktop's parts, opens the display they need (X11 or Wayland)
// and builds the shell; an error when there is no display to open.
// private_folder: the folder that holds this copy's lock, the one place
// where files that other programs read from it go (none without one).
Result<std::unique_ptr<Shell>> build_gtk_shell(
    const AppConfig& config, const std::optional<std::filesystem::path>& private_folder);
// The same, keeping the concrete type (for builds that add observers).
Result<std::unique_ptr<GtkShell>> open_gtk_shell(
    const AppConfig& config, const std::optional<std::filesystem::path>& private_folder);

}  // namespace petalune::gtk
