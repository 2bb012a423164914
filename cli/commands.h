#pragma once
// One function per command.  Each runs once the port is this run's and the
// bus is ready, and returns the exit code.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console.h"
#include "invocation.h"
#include "port.h"
#include "port_report.h"
#include "serial_adapters.h"
#include "transaction.h"

namespace cli {

int runPorts(const Console& console, const comports::AdapterPlaces& adapters = {});
// report: what the library measured at the port's opening (nothing on the
// simulated site's ideal port).
int runCheck(const Port& port, const Invocation& invocation, const std::optional<comports::PortReport>& report,
             const Console& console);
int runDetect(const Port& port, const Invocation& invocation, const Console& console);
int runTransfer(const Port& port, const Invocation& invocation, const Console& console);
int runGet(const Port& port, const Invocation& invocation, const Console& console);
int runSet(const Port& port, const Invocation& invocation, const Console& console);
int runDump(const Port& port, const Invocation& invocation, const Console& console);

// One byte read as get reads it: the chip's, or the register's (its number
// written first, then a repeated start).
std::vector<Message> byteReadMessages(std::uint8_t chip, std::optional<std::uint8_t> reg);

// get's or set's work in words: "write 0x01 to 0x3d".
std::string describeByteAccess(const Invocation& invocation);

// What transfer, get, set or dump will send, on err, for the operator to
// confirm.
void describeSending(const Port& port, const Invocation& invocation, std::ostream& err);

// After an address that was not acknowledged: a line saying that it is the
// address byte of one of the site's chips (0x76 of 0x3b), for an operator
// who took the panel's address bytes; otherwise nothing.
std::string addressByteHint(const Failure& failure);
int runRecover(const Port& port, const Invocation& invocation, const Console& console);

// The whole run: parse, choose the port, the busy test, the question (a
// command that sends, without -y), take the port, ready the bus, run the
// command, then the output's final flush.
int run(int argc, char** argv, const Console& console);

// The output could not be written (a full disk, a closed stdout): says so
// on err, with errno's reason; exit code 4.  For a command that stops
// there, as a scan whose rows cannot be shown.  A pipe whose reader went
// away raised SIGPIPE: 141, without a word.
int reportOutputLost(const Console& console);

// text on out, flushed at once, into a pipe too, so that a slow port shows
// its progress; false when it could not be written.
bool shownAtOnce(const Console& console, const std::string& text);

}  // namespace cli
