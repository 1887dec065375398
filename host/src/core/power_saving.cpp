#include "core/power_saving.hpp"

#include "core/events.hpp"

namespace petalune {

bool saves_power(PowerState power) {
  return power.on_battery || power.power_saver;
}

void follow_power_state(Shell& shell, std::shared_ptr<Window> window) {
  // What the page was last told; it starts at full rate.
  auto told = std::make_shared<bool>(false);
  shell.watch_power([window = std::move(window), told](PowerState power) {
    const bool saving = saves_power(power);
    if (saving == *told)
      return;
    // A send that fails is tried again at the next report.
    if (send_power_saving(*window, saving))
      *told = saving;
  });
}

}  // namespace petalune
