// The panels' way onto the bus: each bus operation, then the delay box's
// count, an update's opening and one chip's transaction.
#include "held_window.h"
#include "main_window.h"
#include "serbus.h"
#include "widgets/spin_edit.h"

void TForm1::busInit()
{
    held_->busOperation(HeldWindow::Operation::condition, [&] { INIT(port_.base); });
}

void TForm1::busStart()
{
    held_->busOperation(HeldWindow::Operation::condition, [&] { START(port_.base); });
}

void TForm1::busStop()
{
    held_->busOperation(HeldWindow::Operation::condition, [&] { STOP(port_.base); });
}

bool TForm1::busWrite(std::uint8_t byte)
{
    bool acknowledged = false;
    held_->busOperation(HeldWindow::Operation::byte, [&] { acknowledged = PISIBYTE(byte, port_.base); });
    return acknowledged;
}

std::uint8_t TForm1::busRead()
{
    std::uint8_t byte = 0;
    held_->busOperation(HeldWindow::Operation::byte, [&] { byte = BERIBYTE(port_.base); });
    return byte;
}

std::uint8_t TForm1::busReadLast()
{
    std::uint8_t byte = 0;
    held_->busOperation(HeldWindow::Operation::byte, [&] { byte = BERIBYTELAST(port_.base); });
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

void TForm1::writeChip(std::uint8_t address, std::initializer_list<std::uint8_t> bytes, const char* missing)
{
    busStart();
    if (busWrite(address))
        for (std::uint8_t byte : bytes)
            busWrite(byte);
    else if (missing)
        showMessage(QString::fromLatin1(missing));
    busStop();
}
