#include "bus.h"

namespace serbus {

namespace {

// The level converter's wiring on the DB9 connector...
constexpr ModemControl dataOut = ModemControl::dtr;   // pin 4
constexpr ModemControl clockOut = ModemControl::rts;  // pin 7
constexpr std::uint8_t dataIn = modem_status::dcd;    // pin 1
constexpr std::uint8_t cardIn = modem_status::dsr;    // pin 6, not wired

// ...and its line sense: it inverts every line, so a register bit is set
// exactly when its line is low.
constexpr bool bitWhenHigh = false;
constexpr bool bitWhenLow = true;

constexpr bool bitFor(bool high)
{
    return high ? bitWhenHigh : bitWhenLow;
}

constexpr bool readsHigh(std::uint8_t status, std::uint8_t line)
{
    return ((status & line) != 0) == bitWhenHigh;
}

}  // namespace

void Bus::idle()
{
    clockHigh();    wait();
    releaseData();  wait();
}

void Bus::start()
{
    pullDataLow();  wait();
    clockLow();     wait();
}

bool Bus::writeByte(std::uint8_t data)
{
    for (std::uint8_t mask = 0x80; mask != 0; mask >>= 1) {
        setData((data & mask) != 0);  wait();
        clockHigh();                  wait();
        clockLow();                   wait();
    }
    // The acknowledge clock rises at once after the line is let go.
    releaseData();
    clockHigh();                      wait();
    const bool acknowledged = !dataReadsHigh();  // held low by the device
    clockLow();
    pullDataLow();                    wait();
    return acknowledged;
}

std::uint8_t Bus::readByte(Acknowledge acknowledge)
{
    std::uint8_t result = 0;
    // The first clock rises at once; the clock-low time before it is the
    // last wait of the operation before.
    releaseData();
    for (std::uint8_t mask = 0x80; mask != 0; mask >>= 1) {
        clockHigh();                  wait();
        if (dataReadsHigh())
            result |= mask;
        clockLow();                   wait();
    }
    // No acknowledge leaves the data line released, with the same wait.
    if (acknowledge == Acknowledge::yes)
        pullDataLow();
    wait();
    clockHigh();                      wait();
    clockLow();                       wait();
    return result;
}

void Bus::setData(bool high)
{
    lines_.setControl(dataOut, bitFor(high));
}

void Bus::setClock(bool high)
{
    lines_.setControl(clockOut, bitFor(high));
}

bool Bus::dataReadsHigh()
{
    return readsHigh(lines_.readStatus(), dataIn);
}

bool Bus::cardPresent()
{
    return readsHigh(lines_.readStatus(), cardIn);
}

std::uint8_t Bus::status()
{
    return lines_.readStatus();
}

void Bus::releaseData() { setData(true); }
void Bus::pullDataLow() { setData(false); }
void Bus::clockHigh() { setClock(true); }
void Bus::clockLow() { setClock(false); }
void Bus::wait() { lines_.wait(counts_); }

}  // namespace serbus
