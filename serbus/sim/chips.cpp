#include "sim/chips.h"

namespace serbus::sim {

void PortChip::received(std::uint8_t byte, int)
{
    latch = byte;
}

std::uint8_t PortChip::nextToSend()
{
    return latch;
}

void CrosspointChip::received(std::uint8_t byte, int index)
{
    if (index == 0) {
        // A pointer byte past the last register wraps as the increment does.
        pointer = byte % static_cast<int>(registers.size());
        return;
    }
    registers[pointer] = byte;
    advance();
}

std::uint8_t CrosspointChip::nextToSend()
{
    const std::uint8_t value = registers[pointer];
    advance();
    return value;
}

}  // namespace serbus::sim
