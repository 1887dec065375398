// GNUstep's headers include libobjc2's blocks header. Debian builds GNUstep
// on GCC's Objective-C runtime, which has none; libBlocksRuntime provides the
// same declarations.
#pragma once

#include <Block.h>
