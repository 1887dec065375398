// The about box's texts, which every backend shows in its own way.
#pragma once

#include "shell/shell.hpp"

namespace petalune {

// Title "Petalune", the six message lines and the single "OK" button.
AboutBox about_box();

}  // namespace petalune
