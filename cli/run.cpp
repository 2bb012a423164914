// The order of a run: parse everything, take the port, ready the bus, then
// the command.  Bad input never reaches the port.
#include <cstdio>

#include "bus_steps.h"
#include "commands.h"
#include "interruption.h"
#include "options.h"

namespace cli {

namespace {

int runCommand(const Port& port, const Invocation& invocation, const std::optional<comports::StatusDelay>& status,
               const Console& console)
{
    switch (invocation.command) {
    case Command::check: return runCheck(port, invocation, status, console);
    case Command::detect: return runDetect(port, invocation, console);
    case Command::transfer: return runTransfer(port, invocation, console);
    case Command::get: return runGet(port, invocation, console);
    case Command::set: return runSet(port, invocation, console);
    case Command::recover: return runRecover(port, invocation, console);
    case Command::ports: break;
    }
    return exit_code::usage;
}

int runOnPort(const Invocation& invocation, const Console& console)
{
    const bool asks = asksFirst(invocation.command) && !invocation.yes;
    if (asks && !console.inIsTerminal) {
        console.err << "serbus: " << commandName(invocation.command)
                    << " asks before it sends, and stdin is no terminal: give -y to send unasked\n";
        return exit_code::usage;
    }
    Port port = choosePort(invocation.port);
    PortClaim claim;
    if (const int refused = claim.take(port, invocation.force, console.err))
        return refused;
    port.ownDescriptor = claim.descriptor();
    if (asks && !operatorConfirms(port, invocation, console))
        return interruption() ? interruptedExitCode() : exit_code::usage;
    if (interruption())
        return interruptedExitCode();
    const bool lookingAtTheDataLine = invocation.command == Command::check || invocation.command == Command::recover;
    const auto status = measureStatusDelay(port, claim);
    if (!busReady(port, invocation.delay, !lookingAtTheDataLine, invocation.command == Command::check, status,
                  console))
        return exit_code::busSaidNo;
    const int code = runCommand(port, invocation, status, console);
    return code != exit_code::portUnavailable && deviceGone(port) ? portLost(port, console.err) : code;
}

}  // namespace

int run(int argc, char** argv, const Console& console)
{
    const Parsed parsed = parseArguments(argc, argv);
    if (const auto* bad = std::get_if<BadInput>(&parsed)) {
        console.err << "serbus: " << bad->what << "; see serbus --help\n";
        return exit_code::usage;
    }
    if (std::holds_alternative<ShowHelp>(parsed)) {
        console.out << helpText;
        return exit_code::done;
    }
    if (std::holds_alternative<ShowVersion>(parsed)) {
        console.out << "serbus " << SERBUS_CLI_VERSION << "\n";
        return exit_code::done;
    }
    const auto& invocation = std::get<Invocation>(parsed);
    const int code = invocation.command == Command::ports ? runPorts(console) : runOnPort(invocation, console);
    return interruption() && code != exit_code::usage ? interruptedExitCode() : code;
}

}  // namespace cli
