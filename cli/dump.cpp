// dump: a chip's registers one by one, as i2cdump reads them in its byte
// mode (each register's number written, a repeated start, its byte read),
// in i2cdump's grid: the header, sixteen registers a row, a row printed as
// soon as it is read, and the bytes as characters beside them.
#include <cstdio>
#include <sstream>

#include "commands.h"
#include "confirmed.h"
#include "interruption.h"
#include "transaction.h"
#include "wording.h"

namespace cli {

namespace {

const char* const header = "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f    0123456789abcdef\n";

// i2cdump's character column: 0x00 and 0xff as '.', a printable byte as
// itself, any other as '?'.
char character(std::uint8_t b)
{
    if (b == 0x00 || b == 0xFF)
        return '.';
    return b >= 0x20 && b < 0x7F ? static_cast<char>(b) : '?';
}

int interrupted(const Console& console)
{
    console.err << "serbus: interrupted, the read under way finished\n";
    return interruptedExitCode();
}

}  // namespace

// A register that is not read (no acknowledge) is XX, as i2cdump shows it,
// and the dump goes on; a chip that does not acknowledge its address at the
// first read is not there, and nothing more is sent.  Outside the range a
// cell is blank, and a row with none of the range is not printed.
int runDump(const Port& port, const Invocation& invocation, const Console& console)
{
    const std::uint8_t chip = invocation.access.chip;
    int tried = 0;
    int failed = 0;
    std::string pending = header;  // printed with the first row
    bool unconfirmedSaid = false;  // once: it holds for every register alike
    char cell[16];
    for (int row = invocation.first & 0xF0; row <= invocation.last; row += 16) {
        std::snprintf(cell, sizeof cell, "%02x: ", row);
        std::string cells = cell;
        std::string characters;
        for (int reg = row; reg < row + 16; ++reg) {
            if (reg < invocation.first || reg > invocation.last) {
                cells += "   ";
                characters += ' ';
                continue;
            }
            const std::vector<Message> read = byteReadMessages(chip, static_cast<std::uint8_t>(reg));
            std::ostringstream said;
            const Sent sent = sendConfirmed(port, invocation.delay, read, repeatable(read), Confirm::inDoubt, said);
            if (!said.str().empty() && !unconfirmedSaid) {
                console.err << said.str();
                unconfirmedSaid = true;
            }
            if (sent.lineError)
                return portFailed(port, sent.lineError, console.err);
            if (sent.failure && sent.failure->byte == 0 && tried == 0) {
                console.err << "serbus: no acknowledge from " << hexByte(chip) << " (address)\n"
                            << addressByteHint(*sent.failure);
                return interruption() ? interruptedExitCode() : exit_code::busSaidNo;
            }
            ++tried;
            if (sent.failure) {
                ++failed;
                cells += "XX ";
                characters += 'X';
            } else {
                const std::uint8_t b = sent.reads.back().front();
                std::snprintf(cell, sizeof cell, "%02x ", b);
                cells += cell;
                characters += character(b);
            }
            if (interruption())
                return interrupted(console);
        }
        if (!shownAtOnce(console, pending + cells + "   " + characters + "\n"))
            return reportOutputLost(console);
        pending.clear();
    }
    if (failed > 0) {
        console.err << "serbus: no acknowledge from " << hexByte(chip) << " at " << counted(unsigned(failed), "register")
                    << " of " << tried << " (XX)\n";
        return exit_code::busSaidNo;
    }
    return exit_code::done;
}

}  // namespace cli
