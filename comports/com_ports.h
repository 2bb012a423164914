#pragma once
// Which Linux device stands behind each of the four PC serial ports.
//
// The bus callers name a port by its 8250 I/O base address; on Linux the port
// is a tty device.  For each COM name separately the first of these that
// names it decides its device: the environment (SERBUS_COM1..4), the user's
// ports.conf, the system's ports.conf, then the default /dev/ttyS0..3.  A
// device is a path or the word "sim" for the simulated site.  On Windows a
// device is a Windows COM port, by default the one of the same name
// (host.h).
//
// A fixed status wait (status_wait.h) goes with the device it was written
// for: SERBUS_COMn_STATUS_WAIT with SERBUS_COMn, a file's "COMn status-wait"
// line with that file's COMn line.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace comports {

// 1..4 for the base addresses 0x3F8, 0x2F8, 0x3E8, 0x2E8; nothing otherwise.
std::optional<int> comForBase(std::uint16_t base);

// 1..4 for "COM1".."COM4" in any case; nothing otherwise.
std::optional<int> comNumber(std::string_view name);

// The base address of COM1..COM4.
std::uint16_t baseForCom(int com);

enum class Origin { environment, userFile, systemFile, builtIn };

struct FixedStatusWait {
    std::optional<std::int64_t> ns;  // measured at the opening when not given
    std::string source;              // "SERBUS_COM2_STATUS_WAIT", "/etc/serbus/ports.conf:4"
};

struct ComDevice {
    std::string device;
    Origin origin = Origin::builtIn;
    std::string source;  // "SERBUS_COM2", "/etc/serbus/ports.conf:3", or empty
    FixedStatusWait statusWait;
};

// The device for COM1..COM4 and where it came from.  The environment is read
// at every call; the two files once per process, when a COM name that the
// environment leaves open first needs them.  Their warnings then go to
// stderr, once; so does, once, the warning for a SERBUS_COMn_STATUS_WAIT
// that is no wait (and is ignored).
ComDevice comDevice(int com);

// The device path for COM1..COM4, or "sim".
std::string deviceForCom(int com);

// SERBUS_COM1..SERBUS_COM4.
std::string environmentVariable(int com);

// The devices of COM1..COM4, with their fixed status waits, as the mapping
// gives them now.
std::array<ComDevice, 4> devicesForAllComs();

// The one channel from a program to the library: the library's exports name
// a port by its base address only, and the library holds its own copy of
// this module, which takes a COM name's variables (SERBUS_COMn, and
// SERBUS_COMn_STATUS_WAIT, unset where no wait is fixed) ahead of
// everything else.  Setting them before the bus is first used, a program
// has the library drive the very device its busy test looked at, with the
// same wait, and the files are read once in the process.
void handDeviceToLibrary(int com, const std::string& device, std::optional<std::int64_t> statusWaitNs);

// All four at once, COM1 first.
void handDevicesToLibrary(const std::array<ComDevice, 4>& devices);

// Reads the two files now unless done already, and returns their warnings.
const std::vector<std::string>& configurationWarnings();

// For tests: forget the files, so that the next need reads them again.
void forgetConfigurationForTesting();

inline constexpr const char* simDevice = "sim";

}  // namespace comports
