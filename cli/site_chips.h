#pragma once
// The site's chips by their 7-bit addresses.  The relay board's three port
// chips (0x3b, 0x3c, 0x3d) hold one byte each, their eight output lines, and
// have no registers: every byte written to them is their new output, a
// register number too.  0x3d carries the IR light, the six camera lines and
// board-disable.  The crosspoint's four chips are 0x48 to 0x4b.

#include <cstdint>
#include <optional>

namespace cli {

inline bool isPortChip(unsigned address)
{
    return address >= 0x3B && address <= 0x3D;
}

inline bool isSiteChip(unsigned address)
{
    return isPortChip(address) || (address >= 0x48 && address <= 0x4B);
}

// The chip whose address byte (the 7-bit address shifted left, the
// read/write bit clear) address is, when it is one of the site's: 0x3b for
// 0x76, given by an operator who took the panel's address bytes.
inline std::optional<std::uint8_t> siteChipOfAddressByte(unsigned address)
{
    if (address % 2 != 0 || !isSiteChip(address / 2))
        return std::nullopt;
    return static_cast<std::uint8_t>(address / 2);
}

}  // namespace cli
