// get and set: one byte of a chip, as i2cget and i2cset reach it.  Without
// a register a byte read or a byte sent, which is how the relay board's
// port chips are read and written; with one, the register written first
// (for get: then a repeated start and the byte read).
#include "commands.h"
#include "interruption.h"
#include "transaction.h"
#include "wording.h"

namespace cli {

namespace {

std::vector<Message> readMessages(const ByteAccess& access)
{
    std::vector<Message> messages;
    if (access.reg)
        messages.push_back(Message{false, access.chip, 1, {*access.reg}});
    messages.push_back(Message{true, access.chip, 1, {}});
    return messages;
}

std::vector<Message> writeMessages(const ByteAccess& access, std::uint8_t value)
{
    Message write{false, access.chip, 1, {value}};
    if (access.reg) {
        write.length = 2;
        write.bytes.insert(write.bytes.begin(), *access.reg);
    }
    return {write};
}

std::string whichByte(const ByteAccess& access)
{
    return access.reg ? "register " + hexByte(*access.reg) + " of " + hexByte(access.chip)
                      : "the byte of " + hexByte(access.chip);
}

// One transaction: nothing when it went through, otherwise the exit code,
// its reason said on err.
std::optional<int> transact(const Port& port, const Invocation& invocation, const std::vector<Message>& messages,
                        const Console& console, Sent& sent)
{
    sent = sendTransaction(port.base, invocation.delay, messages, invocation.verbose ? &console.err : nullptr);
    if (sent.lineError)
        return portFailed(port, sent.lineError, console.err);
    if (const auto& failure = sent.failure) {
        const bool registerByte = invocation.access.reg && failure->byte == 1;
        console.err << "serbus: no acknowledge from " << hexByte(failure->address) << " ("
                    << (failure->byte == 0 ? (failure->message > 1 ? "read address" : "address")
                                           : registerByte ? "register" : "value")
                    << ")\n";
        return interruption() ? interruptedExitCode() : exit_code::busSaidNo;
    }
    if (interruption())
        return interruptedExitCode();
    return std::nullopt;
}

}  // namespace

std::string describeByteAccess(const Invocation& invocation)
{
    const ByteAccess& access = invocation.access;
    if (invocation.command == Command::get)
        return "read " + whichByte(access);
    if (access.mask)
        return "read " + whichByte(access) + ", set the bits of mask " + hexByte(*access.mask) + " as in "
               + hexByte(access.value) + " and write it back";
    return "write " + hexByte(access.value) + " to " + (access.reg ? whichByte(access) : hexByte(access.chip));
}

int runGet(const Port& port, const Invocation& invocation, const Console& console)
{
    Sent sent;
    if (const auto code = transact(port, invocation, readMessages(invocation.access), console, sent))
        return *code;
    console.out << hexByte(sent.reads.back().front()) << "\n";
    return exit_code::done;
}

// With a mask, as i2cset -m: the byte read first, in the same process, so
// that nothing can take the port between the read and the write.
int runSet(const Port& port, const Invocation& invocation, const Console& console)
{
    const ByteAccess& access = invocation.access;
    std::uint8_t value = access.value;
    Sent sent;
    if (access.mask) {
        if (const auto code = transact(port, invocation, readMessages(access), console, sent))
            return *code;
        const std::uint8_t old = sent.reads.back().front();
        value = static_cast<std::uint8_t>((old & ~*access.mask) | (access.value & *access.mask));
    }
    if (const auto code = transact(port, invocation, writeMessages(access, value), console, sent))
        return *code;
    return exit_code::done;
}

}  // namespace cli
