#include "core/tray.hpp"

#include <chrono>
#include <thread>

#include "core/commands.hpp"
#include "core/detached_thread.hpp"
#include "core/events.hpp"
#include "core/icon_path.hpp"
#include "core/menu_layout.hpp"
#include "core/settings.hpp"
#include "core/tray_state.hpp"

namespace petalune {

namespace {

// The page subscribes to its events while it loads; the delay gives it time
// to do so before the stored settings arrive.
constexpr std::chrono::milliseconds kStartupSendDelay{180};

Result<RgbaImage> load_icon(Shell& shell) {
  Result<std::filesystem::path> resources = shell.resource_dir();
  if (!resources)
    return resources.error();
  Result<std::filesystem::path> executable = shell.executable_path();
  if (!executable)
    return executable.error();
  return shell.decode_png(choose_icon_path(*resources, *executable));
}

// Sends the settings as loaded, not the current ones: a command given within
// the delay is followed by the loaded values. then runs after the send.
void send_loaded_settings_later(std::shared_ptr<Window> window, AppSettings loaded,
                                std::function<void()> then) {
  spawn_detached([window = std::move(window), loaded = std::move(loaded), then = std::move(then)] {
    std::this_thread::sleep_for(kStartupSendDelay);
    emit_settings(*window, loaded);
    if (then)
      then();
  });
}

}  // namespace

Status create_tray(Shell& shell, const ActionSource& actions) {
  // The path is computed once and kept for every later save.
  std::optional<std::filesystem::path> path = settings_path(shell);
  AppSettings loaded = load_settings(path);

  if (Status made = shell.create_menu(initial_menu(loaded)); !made)
    return made;

  Result<RgbaImage> icon = load_icon(shell);
  if (!icon)
    return icon.error();

  if (Status shown = shell.create_status_item(*icon, kTrayTooltip); !shown)
    return shown;

  auto state = std::make_shared<TrayState>();
  state->settings = loaded;

  MenuContext context{
      .shell = &shell,
      .settings_path = std::move(path),
      .state = std::move(state),
  };
  // Actions share the menu's context, and with it its state and lock: an
  // action is one more click on the entry. They are taken only once the page
  // has its stored settings, which would otherwise overwrite the effect of
  // an action waiting from before the start (sent while the overlay
  // restarted) on the page alone.
  std::function<void()> take_actions;
  if (actions) {
    take_actions = [actions, &shell, context] {
      actions([&shell, context](std::string_view id) {
        ignore(shell.run_on_main_thread([&] { handle_menu_event(context, id); }));
      });
    };
  }
  if (std::shared_ptr<Window> window = shell.window(kMainWindowLabel))
    send_loaded_settings_later(std::move(window), loaded, std::move(take_actions));
  else if (take_actions)
    take_actions();

  shell.set_menu_handler(
      [context = std::move(context)](std::string_view id) { handle_menu_event(context, id); });
  return success();
}

}  // namespace petalune
