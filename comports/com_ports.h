#pragma once
// Which Linux device stands behind each of the four PC serial ports.
//
// The bus callers name a port by its 8250 I/O base address; on Linux the port
// is a tty device.  COM1..COM4 default to /dev/ttyS0..3; SERBUS_COM1..4 names
// another device (a USB adapter such as /dev/ttyUSB0) or the word "sim" for
// the simulated site.

#include <cstdint>
#include <optional>
#include <string>

namespace comports {

// 1..4 for the base addresses 0x3F8, 0x2F8, 0x3E8, 0x2E8; nothing otherwise.
std::optional<int> comForBase(std::uint16_t base);

// The base address of COM1..COM4.
std::uint16_t baseForCom(int com);

// The device path for COM1..COM4, or "sim".
std::string deviceForCom(int com);

inline constexpr const char* simDevice = "sim";

}  // namespace comports
