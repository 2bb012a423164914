#pragma once
// Which Linux device stands behind each of the four PC serial ports.
//
// The bus callers name a port by its 8250 I/O base address; on Linux the port
// is a tty device.  For each COM name separately the first of these that
// names it decides its device: the environment (SERBUS_COM1..4), the user's
// ports.conf, the system's ports.conf, then the default /dev/ttyS0..3.  A
// device is a path or the word "sim" for the simulated site.
//
// A fixed status wait (status_wait.h) goes with the device it was written
// for: SERBUS_COMn_STATUS_WAIT with SERBUS_COMn, a file's "COMn status-wait"
// line with that file's COMn line.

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
    std::string fault;               // the environment's value, when it is no wait (ignored)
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
// stderr, once.
ComDevice comDevice(int com);

// The device path for COM1..COM4, or "sim".
std::string deviceForCom(int com);

// SERBUS_COM1..SERBUS_COM4.
std::string environmentVariable(int com);

// Sets SERBUS_COM1..4 to the devices the mapping gives now, and
// SERBUS_COM1..4_STATUS_WAIT to their fixed waits (unset where none).  A program that
// links this module beside the library's own copy of it (the library exports
// nothing but the bus) calls this once at its start: the files are then read
// once in the process, and the library drives the very devices the program's
// busy test looks at.
void handDevicesToLibrary();

// Sets SERBUS_COMn_STATUS_WAIT to the wait, or unsets it.
void setStatusWaitVariable(int com, std::optional<std::int64_t> ns);

// Reads the two files now unless done already, and returns their warnings.
const std::vector<std::string>& configurationWarnings();

// For tests: forget the files, so that the next need reads them again.
void forgetConfigurationForTesting();

inline constexpr const char* simDevice = "sim";

}  // namespace comports
