// The panels' way onto the bus: each bus operation, then the delay box's
// count, an update's opening and one chip's transaction.
#include "held_window.h"
#include "main_window.h"
#include "serbus.h"
#include "widgets/spin_edit.h"

void TForm1::busInit()
{
    INIT(port_.base);
    held_->afterBusOperation();
}

void TForm1::busStart()
{
    START(port_.base);
    held_->afterBusOperation();
}

void TForm1::busStop()
{
    STOP(port_.base);
    held_->afterBusOperation();
}

bool TForm1::busWrite(std::uint8_t byte)
{
    const bool acknowledged = PISIBYTE(byte, port_.base);
    held_->afterBusOperation();
    return acknowledged;
}

std::uint8_t TForm1::busRead()
{
    const std::uint8_t byte = BERIBYTE(port_.base);
    held_->afterBusOperation();
    return byte;
}

std::uint8_t TForm1::busReadLast()
{
    const std::uint8_t byte = BERIBYTELAST(port_.base);
    held_->afterBusOperation();
    return byte;
}

void TForm1::setBusDelay(std::uint16_t count)
{
    HITROST(count);
    held_->afterBusOperation();
}

std::uint16_t TForm1::busDelay() const
{
    return static_cast<std::uint16_t>(SpinEdit2->value());
}

void TForm1::prepareBus()
{
    busInit();
    setBusDelay(busDelay());
}

void TForm1::writeChip(std::uint8_t address, std::initializer_list<std::uint8_t> bytes,
                       const std::function<void()>& missing)
{
    busStart();
    if (busWrite(address))
        for (std::uint8_t byte : bytes)
            busWrite(byte);
    else
        missing();
    busStop();
}
