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

// For each output k the input row (0..7) it shows, or -1 when it is off.
using OutputRows = std::array<int, 4>;

// The row of input 5, OVLY, whose relay the relay box drives.
inline constexpr int ovlyInput = 4;

// Whether some output shows the input on this row.
bool routes(const OutputRows& rows, int row);

// relay is the OVLY relay box.
CrosspointImage crosspointImage(const OutputRows& rows, bool relay);
