#pragma once
// A pseudo-terminal standing in for a serial device: a device node the test
// makes itself, which answers no modem ioctls.

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

class PseudoTerminal {
public:
    PseudoTerminal() : master_(posix_openpt(O_RDWR | O_NOCTTY))
    {
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
            std::abort();
        path = ptsname(master_);
    }
    ~PseudoTerminal() { close(master_); }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    std::string path;

private:
    int master_;
};
