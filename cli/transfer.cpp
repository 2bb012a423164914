// transfer: the operator's messages as one transaction, as i2ctransfer
// sends them; and what transfer, get and set will send, for the question
// they ask first.
#include <string>

#include "commands.h"
#include "interruption.h"
#include "printable.h"
#include "transaction.h"
#include "wording.h"

namespace cli {

void describeSending(const Port& port, const Invocation& invocation, std::ostream& err)
{
    const std::string device = comports::printable(port.device);
    if (invocation.command != Command::transfer) {
        err << "serbus: will " << describeByteAccess(invocation) << " on " << device << "\n";
        return;
    }
    err << "serbus: will send on " << device << ", in one transaction:\n";
    int index = 0;
    for (const Message& m : invocation.messages)
        err << "  message " << ++index << ": " << describeMessage(m) << "\n";
}

int runTransfer(const Port& port, const Invocation& invocation, const Console& console)
{
    const Sent sent =
        sendTransaction(port.base, invocation.delay, invocation.messages, invocation.verbose ? &console.err : nullptr);
    if (sent.lineError)
        return portFailed(port, sent.lineError, console.err);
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
