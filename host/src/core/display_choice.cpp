#include "core/display_choice.hpp"

#include <algorithm>

namespace petalune {

namespace {

double overlap(double start_a, double length_a, double start_b, double length_b) {
  return std::max(0.0,
                  std::min(start_a + length_a, start_b + length_b) - std::max(start_a, start_b));
}

double shared_area(const Area& a, const Area& b) {
  return overlap(a.x, a.width, b.x, b.width) * overlap(a.y, a.height, b.y, b.height);
}

}  // namespace

std::optional<std::size_t> display_to_cover(const Area& window, std::span<const Area> displays,
                                            std::size_t primary) {
  if (displays.empty())
    return std::nullopt;
  if (primary >= displays.size())
    primary = 0;
  std::size_t best = primary;
  double best_area = shared_area(window, displays[primary]);
  for (std::size_t i = 0; i < displays.size(); ++i) {
    const double area = shared_area(window, displays[i]);
    if (area > best_area) {
      best = i;
      best_area = area;
    }
  }
  return best;
}

}  // namespace petalune
