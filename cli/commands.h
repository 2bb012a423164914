#pragma once
// One function per command.  Each runs once the port is this run's and the
// bus is ready, and returns the exit code.

#include <optional>
#include <string>

#include "console.h"
#include "invocation.h"
#include "port.h"
#include "serial_adapters.h"
#include "status_delay.h"

namespace cli {

int runPorts(const Console& console, const comports::AdapterPlaces& adapters = {});
// status: what the port's measurement found (nothing on the ideal port).
int runCheck(const Port& port, const Invocation& invocation, const std::optional<comports::StatusDelay>& status,
             const Console& console);
int runDetect(const Port& port, const Invocation& invocation, const Console& console);
int runTransfer(const Port& port, const Invocation& invocation, const Console& console);
int runGet(const Port& port, const Invocation& invocation, const Console& console);
int runSet(const Port& port, const Invocation& invocation, const Console& console);

// get's or set's work in words: "write 0x01 to 0x3d".
std::string describeByteAccess(const Invocation& invocation);

// transfer, get or set without -y: what will be sent, on stderr, and the
// question; true when the operator answers y.  Asked before the bus is
// touched.
bool operatorConfirms(const Port& port, const Invocation& invocation, const Console& console);
int runRecover(const Port& port, const Invocation& invocation, const Console& console);

// The whole run: parse, take the port, ready the bus, run the command.
int run(int argc, char** argv, const Console& console);

}  // namespace cli
