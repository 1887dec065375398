#include "hide_reasons.hpp"

namespace petalune::gtk {

std::optional<bool> HideReasons::set(HideReason reason, bool holds) {
  const bool was_shown = shown();
  held_.set(index(reason), holds);
  if (shown() == was_shown) {
    return std::nullopt;
  }
  return shown();
}

}  // namespace petalune::gtk
