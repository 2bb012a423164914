#pragma once
// The chips on the site's bus, each on the shared slave state machine.

#include <array>
#include <cstdint>

#include "sim/slave.h"

namespace serbus::sim {

// An 8-bit port chip of the relay board: every byte written is the new state
// of its eight lines; a read returns that state.  All lines high at power-on.
class PortChip : public Slave {
public:
    using Slave::Slave;
    std::uint8_t latch = 0xFF;

private:
    void received(std::uint8_t byte, int index) override;
    std::uint8_t nextToSend() override;
};

// A crosspoint chip: registers 0 select, 1 control, 2 enable behind a
// register pointer.  The first data byte of a write sets the pointer, every
// later byte (and every read) uses the register at the pointer and moves it
// on, wrapping from 2 to 0.  Registers and pointer are 0 at power-on.
class CrosspointChip : public Slave {
public:
    using Slave::Slave;
    std::array<std::uint8_t, 3> registers{};
    int pointer = 0;

private:
    void received(std::uint8_t byte, int index) override;
    std::uint8_t nextToSend() override;
    void advance() { pointer = (pointer + 1) % static_cast<int>(registers.size()); }
};

}  // namespace serbus::sim
