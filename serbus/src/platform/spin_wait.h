#pragma once
#include <cstdint>

namespace serbus {

// Busy-waits counts x 10 ns against the monotonic clock, so the bus runs at
// the same speed on every PC and the wait survives the optimiser.
void spinWait(std::uint32_t counts);

// WAIT names no port, so its wait runs here rather than on a port's lines.
void waitWithoutPort(std::uint32_t counts);

// For tests: waitWithoutPort calls wait instead, until reset with nullptr.
void replaceWaitWithoutPortForTesting(void (*wait)(std::uint32_t counts));

}  // namespace serbus
