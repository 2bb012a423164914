#include "bus_steps.h"

#include "serbus.h"

namespace cli {

bool busReady(std::uint16_t base, std::uint16_t delay, bool dataLineMustBeHigh, const Console& console)
{
    HITROST(delay);
    INIT(base);
    WAIT(delay);
    if (dataLineMustBeHigh && !DCD(base)) {
        console.err << "serbus: the data line is held low (try serbus recover)\n";
        return false;
    }
    return true;
}

void waitMilliseconds(int milliseconds)
{
    constexpr std::uint16_t halfMillisecond = 50000;
    for (int i = 0; i < 2 * milliseconds; ++i)
        WAIT(halfMillisecond);
}

}  // namespace cli
