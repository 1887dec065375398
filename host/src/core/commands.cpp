#include "core/commands.hpp"

#include <string>

#include "core/about.hpp"
#include "core/events.hpp"
#include "core/menu_layout.hpp"
#include "core/settings.hpp"

namespace petalune {

namespace {

// Marks the entry whose value is the new choice and unmarks the rest. Every
// mark is set explicitly, so choosing the marked entry again keeps it marked
// even where the platform toggled it on the click.
template <std::size_t N>
void mark_choice(Shell& shell, const std::array<ChoiceEntry, N>& entries,
                 std::string_view chosen) {
  for (const ChoiceEntry& entry : entries)
    ignore(shell.set_checked(entry.id, entry.value == chosen));
}

// The frame of every state command: the lock is held for the whole command so
// that the menu, the file and the page always see one finished command. A
// command that fails part-way leaves the state poisoned; from then on state
// commands do nothing rather than build on half-changed fields.
template <class Command>
void run_state_command(const MenuContext& context, Command&& command) {
  TrayState& state = *context.state;
  std::lock_guard lock(state.mutex);
  if (state.poisoned)
    return;
  try {
    command(state);
  } catch (...) {
    // The handler is called from the platform's event loop, which cannot take
    // an exception; the failure is dropped like every failure after start-up.
    state.poisoned = true;
  }
}

// The overlay's page, when there is one to send to at this moment.
std::shared_ptr<Window> overlay(const MenuContext& context) {
  return context.shell->window(kMainWindowLabel);
}

void toggle_pause(const MenuContext& context) {
  run_state_command(context, [&](TrayState& state) {
    state.paused = !state.paused;
    ignore(context.shell->set_label(kPauseId, pause_label(state.paused)));
    // The pause state is never stored: every run starts unpaused.
    if (auto window = overlay(context))
      ignore(send_paused(*window, state.paused));
  });
}

void toggle_night(const MenuContext& context) {
  run_state_command(context, [&](TrayState& state) {
    state.settings.night = !state.settings.night;
    ignore(context.shell->set_label(kNightId, night_label(state.settings.night)));
    save_settings(context.settings_path, state.settings);
    if (auto window = overlay(context))
      ignore(window->send(kNightChanged, bool_payload(state.settings.night)));
  });
}

void choose_mode(const MenuContext& context, std::string_view mode) {
  run_state_command(context, [&](TrayState& state) {
    state.settings.mode = std::string(mode);
    mark_choice(*context.shell, kModeEntries, mode);
    save_settings(context.settings_path, state.settings);
    if (auto window = overlay(context))
      ignore(window->send(kModeChanged, string_payload(state.settings.mode)));
  });
}

void choose_focus(const MenuContext& context, std::string_view focus) {
  run_state_command(context, [&](TrayState& state) {
    state.settings.focus = std::string(focus);
    mark_choice(*context.shell, kFocusEntries, focus);
    save_settings(context.settings_path, state.settings);
    if (auto window = overlay(context))
      ignore(window->send(kFocusChanged, string_payload(state.settings.focus)));
  });
}

// Every step runs even when the values already are the defaults, so a reset
// also repairs a page that missed the start-up send.
void reset(const MenuContext& context) {
  run_state_command(context, [&](TrayState& state) {
    state.paused = false;
    state.settings = AppSettings{};
    Shell& shell = *context.shell;
    ignore(shell.set_label(kPauseId, pause_label(false)));
    ignore(shell.set_label(kNightId, night_label(false)));
    mark_choice(shell, kModeEntries, state.settings.mode);
    mark_choice(shell, kFocusEntries, state.settings.focus);
    save_settings(context.settings_path, state.settings);
    if (auto window = overlay(context)) {
      ignore(send_paused(*window, false));
      emit_settings(*window, state.settings);
    }
  });
}

template <std::size_t N>
const ChoiceEntry* find_choice(const std::array<ChoiceEntry, N>& entries, std::string_view id) {
  for (const auto& entry : entries) {
    if (entry.id == id)
      return &entry;
  }
  return nullptr;
}

}  // namespace

std::string_view site_url() {
  return PETALUNE_SITE_URL;
}

void handle_menu_event(const MenuContext& context, std::string_view id) {
  if (id == kPauseId) {
    toggle_pause(context);
  } else if (id == kNightId) {
    toggle_night(context);
  } else if (const ChoiceEntry* mode = find_choice(kModeEntries, id)) {
    choose_mode(context, mode->value);
  } else if (const ChoiceEntry* focus = find_choice(kFocusEntries, id)) {
    choose_focus(context, focus->value);
  } else if (id == kResetId) {
    reset(context);
  } else if (id == kSiteId) {
    // The opener runs as a child process that is never waited for.
    ignore(context.shell->open_url(site_url()));
  } else if (id == kAboutId) {
    // The box belongs to its own process or window, so the menu stays usable
    // and choosing the entry again shows a further box.
    ignore(context.shell->show_about(about_box()));
  } else if (id == kQuitId) {
    // Nothing to save: every change of the settings was written when made.
    context.shell->exit(0);
  }
}

}  // namespace petalune
