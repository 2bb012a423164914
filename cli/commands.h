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

// A transfer without -y: what will be sent, on stderr, and the question;
// true when the operator answers y.  Asked before the bus is touched.
bool operatorConfirms(const Port& port, const Invocation& invocation, const Console& console);
int runRecover(const Port& port, const Invocation& invocation, const Console& console);

// i2cdetect's grid of the 7-bit addresses first..last.
std::string detectGrid(const std::set<int>& answered, int first, int last);

// The whole run: parse, take the port, ready the bus, run the command.
int run(int argc, char** argv, const Console& console);

}  // namespace cli
