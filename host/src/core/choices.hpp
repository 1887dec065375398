// The modes and the strengths (focus) the user chooses from: the name stored
// in settings.json and sent to the page, and the label of its menu entry, in
// the order the menu lists them. The settings reader, the menu (entries, ids,
// check marks) and the commands all take them from here, so adding a mode is
// one row.
#pragma once

#include <array>
#include <string_view>

namespace petalune {

struct Choice {
  std::string_view name;
  std::string_view label;
};

inline constexpr std::array<Choice, 4> kModes{{
    {"aruvel", "ARUVEL"},
    {"magic", "Magic"},
    {"spark", "Spark"},
    {"veridelle", "Veridelle"},
}};
inline constexpr std::array<Choice, 3> kFocuses{{
    {"quiet", "控えめ"},
    {"normal", "標準"},
    {"play", "遊びすぎ"},
}};

template <std::size_t N>
constexpr bool is_one_of(const std::array<Choice, N>& choices, std::string_view name) {
  for (const Choice& choice : choices) {
    if (choice.name == name)
      return true;
  }
  return false;
}

}  // namespace petalune
