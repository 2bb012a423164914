// Finding the chips: each 7-bit address probed with its write address byte,
// shown as i2cdetect shows it; or every address byte 0..254 as the panel's
// address scan probes and lists them.
#include <cstdio>
#include <vector>

#include "commands.h"
#include "interruption.h"
#include "serbus.h"

namespace cli {

namespace {

constexpr int lastAddressByte = 254;

// START, the write address byte, STOP: nothing but the address is sent.
bool probe(std::uint16_t base, int address)
{
    START(base);
    const bool answered = PISIBYTE(static_cast<std::uint8_t>(address << 1), base);
    STOP(base);
    return answered;
}

// As the panel's scan: a chip that acknowledges its read address starts to
// transmit and may hold the data line low; one byte read without
// acknowledge makes it let go before the stop.
bool probeByte(std::uint16_t base, int addressByte)
{
    START(base);
    const bool answered = PISIBYTE(static_cast<std::uint8_t>(addressByte), base);
    if (answered && (addressByte & 1))
        BERIBYTELAST(base);
    STOP(base);
    return answered;
}

int interrupted(const Console& console)
{
    console.err << "serbus: interrupted, the probe under way finished\n";
    return interruptedExitCode();
}

}  // namespace

// Each row "70: ", each cell followed by a blank, as i2cdetect prints them,
// so that what reads i2cdetect's grid reads this one.
std::string detectGrid(const std::set<int>& answered, int first, int last)
{
    std::string grid = "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f\n";
    char cell[8];
    for (int row = 0; row < 128; row += 16) {
        std::snprintf(cell, sizeof cell, "%02x: ", row);
        grid += cell;
        for (int address = row; address < row + 16; ++address) {
            if (address < first || address > last)
                grid += "   ";
            else if (answered.count(address)) {
                std::snprintf(cell, sizeof cell, "%02x ", address);
                grid += cell;
            } else
                grid += "-- ";
        }
        grid += "\n";
    }
    return grid;
}

int runDetect(const Port& port, const Invocation& invocation, const Console& console)
{
    if (invocation.bytes) {
        std::vector<int> answered;
        for (int addressByte = 0; addressByte <= lastAddressByte; ++addressByte) {
            if (probeByte(port.base, addressByte))
                answered.push_back(addressByte);
            if (interruption())
                return interrupted(console);
        }
        for (const int addressByte : answered)
            console.out << addressByte << "\n";
        return exit_code::done;
    }
    const int first = invocation.all ? 0x00 : 0x08;
    const int last = invocation.all ? 0x7F : 0x77;
    std::set<int> answered;
    for (int address = first; address <= last; ++address) {
        if (probe(port.base, address))
            answered.insert(address);
        if (interruption())
            return interrupted(console);
    }
    console.out << detectGrid(answered, first, last);
    return exit_code::done;
}

}  // namespace cli
