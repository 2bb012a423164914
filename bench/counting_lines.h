#pragma once
// A port that only counts what the bus master does to it and costs nothing
// else: the accesses of a bus operation, free of any device's own cost.

#include <cstdint>

#include "platform/line_access.h"

struct AccessCounts {
    std::uint64_t controlUpdates = 0;
    std::uint64_t statusReads = 0;
    std::uint64_t waits = 0;
};

class CountingLines final : public serbus::LineAccess {
public:
    AccessCounts counts;

    void setControl(serbus::ModemControl, bool) override { ++counts.controlUpdates; }
    // Nothing pulls the data line low: no acknowledge, reads give 0xFF.
    std::uint8_t readStatus() override
    {
        ++counts.statusReads;
        return 0x00;
    }
    void wait(std::uint32_t) override { ++counts.waits; }
};
