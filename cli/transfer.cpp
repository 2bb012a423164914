// transfer: the operator's messages as one transaction, as i2ctransfer
// sends them; and the question every command that sends what it is given
// asks first.
#include <string>

#include "commands.h"
#include "interruption.h"
#include "transaction.h"
#include "wording.h"

namespace cli {

namespace {

// What will be sent, for the operator to confirm.
void describe(const Port& port, const Invocation& invocation, std::ostream& err)
{
    if (invocation.command != Command::transfer) {
        err << "serbus: will " << describeByteAccess(invocation) << " on " << port.device << "\n";
        return;
    }
    err << "serbus: will send on " << port.device << ", in one transaction:\n";
    int index = 0;
    for (const Message& m : invocation.messages)
        err << "  message " << ++index << ": " << describeMessage(m) << "\n";
}

bool confirmed(const Console& console)
{
    console.err << "Continue? [y/N] " << std::flush;
    std::string answer;
    if (!std::getline(console.in, answer))
        return false;
    return answer == "y" || answer == "Y" || answer == "yes" || answer == "YES";
}

}  // namespace

bool operatorConfirms(const Port& port, const Invocation& invocation, const Console& console)
{
    describe(port, invocation, console.err);
    if (confirmed(console))
        return true;
    if (!interruption())
        console.err << "serbus: nothing sent\n";
    return false;
}

int runTransfer(const Port& port, const Invocation& invocation, const Console& console)
{
    const Sent sent =
        sendTransaction(port.base, invocation.delay, invocation.messages, invocation.verbose ? &console.err : nullptr);
    if (deviceGone(port))
        return portLost(port, console.err);
    if (const auto& failure = sent.failure) {
        console.err << "serbus: no acknowledge from " << hexByte(failure->address) << " (message " << failure->message
                    << ", " << (failure->byte ? "byte " + std::to_string(failure->byte) : std::string("address"))
                    << ")\n";
        return interruption() ? interruptedExitCode() : exit_code::busSaidNo;
    }
    for (const auto& bytes : sent.reads) {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            console.out << (i ? " " : "") << hexByte(bytes[i]);
        console.out << "\n";
    }
    return interruption() ? interruptedExitCode() : exit_code::done;
}

}  // namespace cli
