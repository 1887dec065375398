// The shared control state behind the menu: the pause flag and the current
// settings, guarded together by one lock.
#pragma once

#include <mutex>

#include "core/settings.hpp"

namespace petalune {

struct TrayState {
  std::mutex mutex;
  // Set when a command failed part-way while holding the lock: the fields may
  // then be half-changed, so later state commands refuse to touch them.
  bool poisoned = false;
  bool paused = false;
  AppSettings settings;
};

}  // namespace petalune
