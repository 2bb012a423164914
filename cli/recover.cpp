// Freeing a data line that a chip holds low: a chip left in the middle of
// sending a byte lets go after at most nine clocks, and a stop condition
// then ends its transfer.  A clock line held low cannot be seen from here:
// the interface has no read-back of the clock.  A line that reads high
// already gets no pulse, only the stop.
#include "bus_steps.h"
#include "commands.h"
#include "printable.h"
#include "serbus.h"
#include "wording.h"

namespace cli {

namespace {

constexpr int mostPulses = 9;

}  // namespace

int runRecover(const Port& port, const Invocation& invocation, const Console& console)
{
    const std::uint16_t base = port.base;
    const std::uint16_t d = invocation.delay;
    bool heldLow = false;
    bool released = false;
    int pulses = 0;
    if (const int error = lineFailure([&] {
            SDA(base, 1);
            heldLow = !DCD(base);
            released = !heldLow;
            while (!released && pulses < mostPulses && !errno) {
                SCL(base, 0);
                WAIT(d);
                SCL(base, 1);
                WAIT(d);
                ++pulses;
                released = DCD(base);
            }
            SCL(base, 0);
            WAIT(d);
            SDA(base, 0);
            WAIT(d);
            if (!errno)
                STOP(base);
        }))
        return portFailed(port, error, console.err);
    if (!released) {
        console.err << "serbus: " << comports::printable(port.device) << ": the data line stays low after "
                    << mostPulses
                    << " clock pulses, which no clock can mend (a chip, a short or the interface holds it); "
                       "a clock line held low cannot be seen from here\n";
        return exit_code::busSaidNo;
    }
    if (heldLow)
        console.out << "the data line was held low; it reads high after "
                    << counted(static_cast<unsigned long>(pulses), "clock pulse")
                    << ", and a stop condition ended the transfer\n";
    else
        console.out << "the data line was not held low, so no clock pulse was given; a stop condition ended any "
                       "transfer under way\n";
    return exit_code::done;
}

}  // namespace cli
