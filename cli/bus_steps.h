#pragma once
// What every bus command does first, and the waits the commands use, over
// the library's exports only.

#include <cstdint>
#include <optional>
#include <string>

#include "console.h"
#include "port.h"
#include "status_delay.h"

namespace cli {

// How late the port's status read shows a line change: measured on the
// tool's own descriptor, as the library measures its own at its opening;
// behind a simulated adapter, which the tool reaches only through the
// library, through SDA, SCL and DCD, the library's own wait then being the
// delay.  Nothing for the simulated site's ideal port, which is not measured.
std::optional<comports::StatusDelay> measureStatusDelay(const Port& port, const PortClaim& claim);

// Why the data line does not follow DTR, in the operator's words (naming
// the adapter's driver where sysfs knows it); empty when it follows.
std::string notFollowing(const Port& port, const std::optional<comports::StatusDelay>& status);

// HITROST(delay), INIT, a wait; then, unless the command exists to look at a
// held data line, the line must read high: if a chip holds it low every
// probe would read as acknowledged.  Unless it is check, which says it
// itself, a command is refused on a data line that never follows.  False
// (with the reason on err) when the bus is not ready.
bool busReady(const Port& port, std::uint16_t delay, bool dataLineMustBeHigh, bool mayNotFollow,
              const std::optional<comports::StatusDelay>& status, const Console& console);

// Waits made of WAIT calls, each at most 655.35 us.
void waitMilliseconds(int milliseconds);

}  // namespace cli
