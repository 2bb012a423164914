#pragma once
// Windows only: a name that Windows takes for a device wherever it stands
// (NUL, CON, COM1, with any folder and extension), or one of the device
// namespace (\\.\COM1).  Opening such a name opens the device: a serial
// port's open raises its lines.

#include <string>

namespace comports {

bool namesWindowsDevice(const std::string& path);

}  // namespace comports
