#pragma once
// The I2C bus master over one port's lines: the bus conditions, the byte
// transfers and the single-line operations, each step as the interface
// timing table has it.

#include <cstdint>

#include "platform/line_access.h"

namespace serbus {

// The bus delay as wait counts: a 16-bit count in which 0 stands for 65536.
constexpr std::uint32_t waitCounts(std::uint16_t n)
{
    return n == 0 ? 65536u : n;
}

enum class Acknowledge { yes, no };

class Bus {
public:
    Bus(LineAccess& lines, std::uint16_t delay) : lines_(lines), counts_(waitCounts(delay)) {}

    // INIT and STOP: clock high, then data released.  From idle this does
    // nothing visible; after a transfer that left the data line low, it is a
    // stop condition.
    void idle();
    // Data low, then clock low: a start condition when entered from idle.
    void start();
    // Eight bits MSB first and the acknowledge clock; true when acknowledged.
    bool writeByte(std::uint8_t data);
    // Eight bits MSB first, then the acknowledge clock, driving the
    // acknowledge or leaving the data line released (the last byte).
    std::uint8_t readByte(Acknowledge acknowledge);

    // Single lines, no wait.
    void setData(bool high);
    void setClock(bool high);
    bool dataReadsHigh();
    bool cardPresent();
    std::uint8_t status();

private:
    void releaseData();
    void pullDataLow();
    void clockHigh();
    void clockLow();
    void wait();

    LineAccess& lines_;
    std::uint32_t counts_;
};

}  // namespace serbus
