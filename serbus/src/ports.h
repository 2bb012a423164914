#pragma once
// The port registry: a base address to its line access, opened at first use
// and kept until the library is unloaded.  Each port has a lock: an exported
// operation holds its port throughout, so the operations on one port never
// interleave, whichever threads call them.

#include <cstdint>
#include <mutex>

#include "platform/line_access.h"

namespace serbus {

// A port's lines, held: no other operation reaches them while this lives.
struct HeldPort {
    std::unique_lock<std::mutex> lock;
    LineAccess& lines;
};

// Any base works: one that maps to no device, or whose device cannot be
// reached, reads as an empty bus.  Waits while another operation holds it.
HeldPort holdPort(std::uint16_t base);

// What unloading the library does: each port, once no operation holds it,
// is closed for good without a line changed.  Every later operation reads as
// an empty bus and opens nothing, since an open raises DTR and RTS.
void closeAllPorts();

// For tests: the COM port at base uses lines until detached with nullptr.
void attachPortForTesting(std::uint16_t base, LineAccess* lines);

// WAIT names no port: its busy wait of counts x 10 ns runs here.
void waitWithoutPort(std::uint32_t counts);

// For tests: waitWithoutPort calls wait instead, until reset with nullptr.
void replaceWaitWithoutPortForTesting(void (*wait)(std::uint32_t counts));

}  // namespace serbus
