#pragma once
// The port registry: a base address to its line access, opened at first use
// and kept for the life of the library.

#include <cstdint>

#include "platform/line_access.h"

namespace serbus {

// The lines of the port at base.  Any base works: one that maps to no device,
// or whose device cannot be reached, reads as an empty bus.
LineAccess& portLines(std::uint16_t base);

// For tests: the port at base uses lines until detached with nullptr.
void attachPortForTesting(std::uint16_t base, LineAccess* lines);

}  // namespace serbus
