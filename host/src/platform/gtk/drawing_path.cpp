#include "drawing_path.hpp"

#include <array>
#include <utility>

namespace petalune::gtk {
namespace {

constexpr std::array<std::pair<DrawingPath, std::string_view>, 3> kNames{{
    {DrawingPath::composited, "composited"},
    {DrawingPath::single_buffered, "single-buffered"},
    {DrawingPath::non_composited, "non-composited"},
}};

}  // namespace

std::optional<DrawingPath> drawing_path_named(std::string_view name) {
  for (const auto& [each, each_name] : kNames) {
    if (each_name == name) {
      return each;
    }
  }
  return std::nullopt;
}

}  // namespace petalune::gtk
