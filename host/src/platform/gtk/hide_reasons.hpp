// Why the overlay is out of sight. Several independent watchers can each
// want it hidden (a full-screen window, a locked session, a blanked screen,
// a desktop where nothing would let clicks through it);
// it may come back only when none of them does any more, whatever order
// they report in. Portable: the backend feeds it and carries out the
// changes it gives back.
#pragma once

#include <bitset>
#include <optional>

namespace petalune::gtk {

enum class HideReason {
  kFullScreenWindow,  // the active window covers the display
  kScreenSaver,       // the desktop's screen saver or lock screen is up
  kSessionLocked,     // the login manager marks the session locked
  kScreenBlanked,     // the display server blanked the screen (saver, power off)
  kCatchesClicks,     // nothing keeps the overlay from catching clicks (yet)
};

class HideReasons {
 public:
  // Records whether `reason` holds now. Gives the overlay's new visibility
  // (true: shown) when this report changes it, nothing otherwise.
  std::optional<bool> set(HideReason reason, bool holds);

  bool shown() const { return held_.none(); }
  bool holds(HideReason reason) const { return held_.test(index(reason)); }

 private:
  static constexpr std::size_t kCount = 5;
  static std::size_t index(HideReason reason) { return static_cast<std::size_t>(reason); }

  std::bitset<kCount> held_;
};

}  // namespace petalune::gtk
