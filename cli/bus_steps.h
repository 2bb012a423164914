#pragma once
// What every bus command does first, and the waits the commands use, over
// the library's exports only.

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>

#include "console.h"
#include "library_report.h"
#include "port.h"
#include "port_report.h"

namespace cli {

// Runs bus calls and returns the errno of a failed one, 0 when every call
// went through.  The library tells a failed line access in errno beside
// its result, having ended the transfer with its stop, and leaves errno as
// it found it otherwise; later calls of the cut transfer fail alike and
// send nothing.
template <typename Calls>
int lineFailure(Calls calls)
{
    errno = 0;
    calls();
    return errno;
}

// Why the port cannot carry the bus, in the operator's words (naming the
// adapter's driver where sysfs knows it); empty when it can.  report is
// what the library measured at the port's opening (nothing on the
// simulated site's ideal port).
std::string notFollowing(const Port& port, const std::optional<comports::PortReport>& report);

// HITROST(delay), INIT, a wait: the library opens and measures the port at
// the first of them, and reports it.  Then, unless the command exists to
// look at a held data line, the line must read high: if a chip holds it
// low every probe would read as acknowledged.  Unless it is check, which
// says it itself, a command is refused on a port whose status does not
// follow.  Exit code 0 when the bus is ready; otherwise the reason is on err.
int busReady(const Port& port, std::uint16_t delay, bool dataLineMustBeHigh, bool mayNotFollow,
             LibraryReport& reports, const Console& console);

// Waits made of WAIT calls, each at most 655.35 us.
void waitMilliseconds(int milliseconds);

}  // namespace cli
