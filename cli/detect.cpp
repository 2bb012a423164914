// Finding the chips: each 7-bit address of a range probed and shown as
// i2cdetect shows it, a row as soon as it is done; or every address byte
// 0..254 as the panel's address scan probes and lists them.
#include <algorithm>
#include <cstdio>

#include "commands.h"
#include "confirmed.h"
#include "interruption.h"
#include "transaction.h"

namespace cli {

namespace {

constexpr int lastAddressByte = 254;

// i2cdetect's default: a quick write, but a read where a quick write can
// upset a chip (0x30-0x37) or an EEPROM (0x50-0x5f).
bool probedByRead(Probe probe, int address)
{
    if (probe != Probe::usual)
        return probe == Probe::read;
    return (address >= 0x30 && address <= 0x37) || (address >= 0x50 && address <= 0x5F);
}

// A quick write is the write address alone; a read probe the read address
// and one byte read without acknowledge, so that a chip that answered lets
// go of the data line before the stop.  Confirmed as confirmed.h says.
// The last probe of a row also reads the data line held low at its start:
// a status stuck high would have shown every address of the row missing.
Sent probe(const Port& port, const Invocation& invocation, int address, bool read, const Console& console,
           StartCheck check = StartCheck::none)
{
    const Message message{read, static_cast<std::uint8_t>(address), read ? 1 : 0, {}};
    return sendConfirmed(port, invocation.delay, {message}, true, Confirm::foundOnAnyCache, console.err, nullptr,
                         check);
}

int interrupted(const Console& console)
{
    console.err << "serbus: interrupted, the probe under way finished\n";
    return interruptedExitCode();
}

// As the panel's scan lists them: each address byte, read/write bit
// included, in decimal.  Unlike the panel's, the stop after a read is a
// real stop condition.
int detectBytes(const Port& port, const Invocation& invocation, const Console& console)
{
    for (int addressByte = 0; addressByte <= lastAddressByte; ++addressByte) {
        const bool lastOfRow = addressByte % 16 == 15 || addressByte == lastAddressByte;
        const Sent sent = probe(port, invocation, addressByte >> 1, addressByte & 1, console,
                                lastOfRow ? StartCheck::heldLow : StartCheck::none);
        if (sent.lineError)
            return portFailed(port, sent.lineError, console.err);
        if (interruption())  // an address found may not have been asked again yet
            return interrupted(console);
        if (!sent.failure && !shownAtOnce(console, std::to_string(addressByte) + "\n"))
            return reportOutputLost(console);
    }
    return exit_code::done;
}

}  // namespace

// Each row "70: ", each cell followed by a blank, as i2cdetect prints them,
// so that what reads i2cdetect's grid reads this one; an address outside
// the range is a blank cell.
int runDetect(const Port& port, const Invocation& invocation, const Console& console)
{
    if (invocation.bytes)
        return detectBytes(port, invocation, console);
    if (!shownAtOnce(console, "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f\n"))
        return reportOutputLost(console);
    char cell[16];
    for (int row = 0; row < 128; row += 16) {
        std::snprintf(cell, sizeof cell, "%02x: ", row);
        std::string line = cell;
        for (int address = row; address < row + 16; ++address) {
            if (address < invocation.first || address > invocation.last) {
                line += "   ";
                continue;
            }
            const bool lastOfRow = address == std::min(row + 15, invocation.last);
            const Sent sent = probe(port, invocation, address, probedByRead(invocation.probe, address), console,
                                    lastOfRow ? StartCheck::heldLow : StartCheck::none);
            if (sent.lineError)
                return portFailed(port, sent.lineError, console.err);
            if (!sent.failure) {
                std::snprintf(cell, sizeof cell, "%02x ", address);
                line += cell;
            } else {
                line += "-- ";
            }
            if (interruption())
                return interrupted(console);
        }
        if (!shownAtOnce(console, line + "\n"))
            return reportOutputLost(console);
    }
    return exit_code::done;
}

}  // namespace cli
