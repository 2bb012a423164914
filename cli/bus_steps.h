#pragma once
// What every bus command does first, and the waits the commands use, over
// the library's exports only.

#include <cstdint>

#include "console.h"

namespace cli {

// HITROST(delay), INIT, a wait; then, unless the command exists to look at a
// held data line, the line must read high: if a chip holds it low every
// probe would read as acknowledged.  False (with the reason on err) when it
// does not.
bool busReady(std::uint16_t base, std::uint16_t delay, bool dataLineMustBeHigh, const Console& console);

// Waits made of WAIT calls, each at most 655.35 us.
void waitMilliseconds(int milliseconds);

}  // namespace cli
