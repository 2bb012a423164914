// The panels' way onto the bus for their updates: the delay box's count,
// an update's opening and one chip's transaction.
#include "main_window.h"
#include "serbus.h"
#include "widgets/spin_edit.h"

std::uint16_t TForm1::busDelay() const
{
    return static_cast<std::uint16_t>(SpinEdit2->value());
}

void TForm1::prepareBus()
{
    INIT(port_.base);
    HITROST(busDelay());
}

void TForm1::writeChip(std::uint8_t address, std::initializer_list<std::uint8_t> bytes,
                       const std::function<void()>& missing)
{
    START(port_.base);
    if (PISIBYTE(address, port_.base))
        for (std::uint8_t byte : bytes)
            PISIBYTE(byte, port_.base);
    else
        missing();
    STOP(port_.base);
}
