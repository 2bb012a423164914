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

// WAIT names no port: its busy wait of counts x 10 ns runs here.
void waitWithoutPort(std::uint32_t counts);

// For tests: waitWithoutPort calls wait instead, until reset with nullptr.
void replaceWaitWithoutPortForTesting(void (*wait)(std::uint32_t counts));

}  // namespace serbus
