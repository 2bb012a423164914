#pragma once
// The port registry: a base address to its line access and its lock, which an
// exported operation holds throughout (the port contract is in serbus.h).

#include <cstdint>
#include <mutex>

#include "platform/line_access.h"

namespace serbus {

// A port's lines, held: no other operation reaches them while this lives.
struct HeldPort {
    std::unique_lock<std::mutex> lock;
    LineAccess& lines;
};

// Any base works; waits while another operation holds the port.
HeldPort holdPort(std::uint16_t base);

// Unloading: each port, once free, closed for good; later ones read empty.
void closeAllPorts();

// For tests: the COM port at base uses lines until detached with nullptr.
void attachPortForTesting(std::uint16_t base, LineAccess* lines);

}  // namespace serbus
