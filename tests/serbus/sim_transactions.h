#pragma once
// Whole bus transactions for the simulated-site tests, made with the real
// bus algorithm as KONTRA makes them.

#include <cstdint>
#include <vector>

#include "bus.h"

namespace serbus::testing {

// START, each byte with PISIBYTE, STOP; the acknowledge of each byte.
inline std::vector<bool> writeTransaction(Bus& bus, const std::vector<std::uint8_t>& bytes)
{
    std::vector<bool> acknowledged;
    bus.start();
    for (std::uint8_t byte : bytes)
        acknowledged.push_back(bus.writeByte(byte));
    bus.idle();
    return acknowledged;
}

// START, the read address, count bytes (each acknowledged but the last), STOP.
inline std::vector<std::uint8_t> readTransaction(Bus& bus, std::uint8_t readAddress, int count)
{
    std::vector<std::uint8_t> bytes;
    bus.start();
    if (bus.writeByte(readAddress)) {
        for (int i = 0; i < count; ++i)
            bytes.push_back(bus.readByte(i + 1 < count ? Acknowledge::yes : Acknowledge::no));
    }
    bus.idle();
    return bytes;
}

}  // namespace serbus::testing
