#pragma once
#include <cstdint>

namespace serbus {

// Busy-waits counts x 10 ns against the monotonic clock, so the bus runs at
// the same speed on every PC and the wait survives the optimiser.
void spinWait(std::uint32_t counts);

}  // namespace serbus
