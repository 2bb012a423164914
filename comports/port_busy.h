#pragma once
// Whether a serial device is free for the bus, found without opening it:
// opening a tty raises DTR and RTS on its holder's lines.

#include <sys/types.h>

#include <string>
#include <vector>

namespace portbusy {

struct Places {
    std::vector<std::string> lockDirs;  // where UUCP lock files LCK..<name> live
    std::string proc;                   // /proc
    std::string sysClassTty;            // /sys/class/tty
};

// The system's places; tests put folders of their own in their stead.
const Places& places();
void setPlacesForTesting(const Places& places);

enum class Condition {
    free,
    busy,          // another process has it open, or a live process holds its lock file
    missing,       // no such path
    notADevice,    // the path is there but is no character device
    noUart,        // a ttyS node with no UART behind it
    noPermission,  // this user may not open it for reading and writing
};

// Who holds a busy port, as far as this user can see: a process that has it
// open (pid and command), or a lock file (with its pid and command when the
// process is visible).
struct Holder {
    pid_t pid = 0;
    std::string command;
    std::string lockFile;
};

struct PortState {
    Condition condition = Condition::free;
    Holder holder;
};

// The first that applies of: missing, not a device, no UART, no permission,
// busy (a lock file first, then /proc); free otherwise.  This process's own
// use never counts.  The simulated site is always free.
PortState portState(const std::string& device);

// True when the port is anything but free.
bool isBusy(const std::string& device);

}  // namespace portbusy
