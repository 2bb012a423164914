#pragma once
#include <array>
#include <cstdint>

// The crosspoint's bytes: the low group (inputs 1-4) goes to chips 0x90 and
// 0x94, the high group (inputs 5-8) to 0x92 and 0x96.
struct CrosspointImage {
    std::uint8_t selectLow = 0, controlLow = 0, enableLow = 0;
    std::uint8_t selectHigh = 0, controlHigh = 0, enableHigh = 0;
    bool operator==(const CrosspointImage&) const = default;
};

// rows[k] is the input row (0..7) that output k shows, or -1 when it is off;
// relay is the OVLY relay box.
CrosspointImage crosspointImage(const std::array<int, 4>& rows, bool relay);
