#pragma once
// Whether a serial device is free for the bus, found without opening it:
// opening a tty raises DTR and RTS on its holder's lines.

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

// True when another process has the device open, a live process holds its
// lock file, or the device is missing, has no UART, or may not be opened by
// this user.  This process's own use never counts.  The simulated site is
// never busy.
bool isBusy(const std::string& device);

}  // namespace portbusy
