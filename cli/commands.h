#pragma once
// One function per command.  Each runs once the port is this run's and the
// bus is ready, and returns the exit code.

#include <optional>
#include <set>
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

// What a transfer will send, on err, for the operator to confirm.
void describeTransfer(const Port& port, const Invocation& invocation, std::ostream& err);
int runRecover(const Port& port, const Invocation& invocation, const Console& console);

// i2cdetect's grid of the 7-bit addresses first..last.
std::string detectGrid(const std::set<int>& answered, int first, int last);

// The whole run: parse, choose the port, the busy test, the question (a
// command that sends, without -y), take the port, ready the bus, run the
// command, then the output's final flush.
int run(int argc, char** argv, const Console& console);

}  // namespace cli
