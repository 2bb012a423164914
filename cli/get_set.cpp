// get and set: one byte of a chip, as i2cget and i2cset reach it.  Without
// a register a byte read or a byte sent, which is how the relay board's
// port chips are read and written; with one, the register written first
// (for get: then a repeated start and the byte read).  set -r reads the byte
// back and compares, as i2cset -r does.

#include "commands.h"
#include "confirmed.h"
#include "interruption.h"
#include "printable.h"
#include "site_chips.h"
#include "transaction.h"
#include "wording.h"

namespace cli {

namespace {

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

// What a read's byte decides: nothing but the answer, the byte that set -m
// writes, or set -r's verdict on the byte written.
enum class Decides { answer, newByte, verdict };

// One transaction, confirmed as confirmed.h says: nothing when it went
// through, otherwise the exit code, its reason said on err.  On a port in
// doubt a read that cannot be confirmed decides nothing.
std::optional<int> transact(const Port& port, const Invocation& invocation, const std::vector<Message>& messages,
                            const Console& console, Sent& sent, Decides decides = Decides::answer)
{
    const bool safe = repeatable(messages);
    const auto unconfirmable = [&] {
        console.err << "serbus: " << comports::printable(port.device)
                    << ": the status has shown a report late or lost, and the read cannot be confirmed ("
                    << whyNotRepeatable(messages) << "): "
                    << (decides == Decides::newByte ? "nothing written" : "the byte was written, its read-back not")
                    << "\n";
        return exit_code::portUnavailable;
    };
    if (decides != Decides::answer && !safe && inDoubt(port))
        return unconfirmable();
    sent = sendConfirmed(port, invocation.delay, messages, safe, Confirm::onAnyCache, console.err,
                         invocation.verbose ? &console.err : nullptr);
    if (!sent.lineError && decides != Decides::answer && !safe && inDoubt(port))
        return unconfirmable();
    if (sent.lineError)
        return portFailed(port, sent.lineError, console.err);
    if (const auto& failure = sent.failure) {
        const bool registerByte = invocation.access.reg && failure->byte == 1;
        console.err << "serbus: no acknowledge from " << hexByte(failure->address) << " ("
                    << (failure->byte == 0 ? (failure->message > 1 ? "read address" : "address")
                                           : registerByte ? "register" : "value")
                    << ")\n"
                    << addressByteHint(*failure);
        return interruption() ? interruptedExitCode() : exit_code::busSaidNo;
    }
    if (interruption())
        return interruptedExitCode();
    return std::nullopt;
}

}  // namespace

std::vector<Message> byteReadMessages(std::uint8_t chip, std::optional<std::uint8_t> reg)
{
    std::vector<Message> messages;
    if (reg)
        messages.push_back(Message{false, chip, 1, {*reg}});
    messages.push_back(Message{true, chip, 1, {}});
    return messages;
}

// A port chip has no registers: there a register number is one more byte
// written to its lines, and each such byte is named.
std::string describeByteAccess(const Invocation& invocation)
{
    const ByteAccess& access = invocation.access;
    const std::string chip = hexByte(access.chip);
    const bool onLines = access.reg && isPortChip(access.chip);
    const std::string registerNumber = access.reg ? hexByte(*access.reg) + " (the register number)" : "";
    const std::string readFirst = onLines ? "write " + registerNumber + " to " + chip + ", then read its byte"
                                          : "read " + whichByte(access);
    std::string text;
    if (invocation.command == Command::get)
        return readFirst;
    if (access.mask)
        text = readFirst + ", set the bits of mask " + hexByte(*access.mask) + " as in " + hexByte(access.value)
               + (onLines ? " and write " + hexByte(*access.reg) + ", then that byte to " + chip : " and write it back");
    else if (onLines)
        text = "write " + registerNumber + ", then " + hexByte(access.value) + " to " + chip;
    else
        text = "write " + hexByte(access.value) + " to " + (access.reg ? whichByte(access) : chip);
    if (access.readBack)
        text += onLines ? ", then write " + hexByte(*access.reg) + " again and read the byte back" : ", then read it back";
    return text;
}

int runGet(const Port& port, const Invocation& invocation, const Console& console)
{
    Sent sent;
    const ByteAccess& access = invocation.access;
    if (const auto code = transact(port, invocation, byteReadMessages(access.chip, access.reg), console, sent))
        return *code;
    console.out << hexByte(sent.reads.back().front()) << "\n";
    return exit_code::done;
}

// With a mask, as i2cset -m: the byte read first, in the same process, so
// that nothing can take the port between the read and the write.  With -r
// the byte read back, as i2cset -r words it, on stdout.
int runSet(const Port& port, const Invocation& invocation, const Console& console)
{
    const ByteAccess& access = invocation.access;
    const std::vector<Message> read = byteReadMessages(access.chip, access.reg);
    std::uint8_t value = access.value;
    Sent sent;
    if (access.mask) {
        if (const auto code = transact(port, invocation, read, console, sent, Decides::newByte))
            return *code;
        const std::uint8_t old = sent.reads.back().front();
        value = static_cast<std::uint8_t>((old & ~*access.mask) | (access.value & *access.mask));
    }
    if (const auto code = transact(port, invocation, writeMessages(access, value), console, sent))
        return *code;
    if (!access.readBack)
        return exit_code::done;
    if (const auto code = transact(port, invocation, read, console, sent, Decides::verdict))
        return *code;
    const std::uint8_t readBack = sent.reads.back().front();
    if (readBack != value) {
        console.out << "Warning - data mismatch - wrote " << hexByte(value) << ", read back " << hexByte(readBack)
                    << "\n";
        return exit_code::busSaidNo;
    }
    console.out << "Value " << hexByte(value) << " written, readback matched\n";
    return exit_code::done;
}

}  // namespace cli
