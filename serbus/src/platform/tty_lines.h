#pragma once
// A real serial port through the Linux tty driver.  Each modem-control change
// is one TIOCMBIS or TIOCMBIC (the driver keeps the other bits), each status
// read one TIOCMGET laid out as the 8250's modem-status register.  Opening,
// closing, unplugging and an unreachable device behave as serbus.h says.
// It takes no lock of its own: the registry holds the port's lock around it.

#include <termios.h>

#include <string>

#include "platform/line_access.h"

namespace serbus {

// The system calls the backend makes, as a seam for tests.  Each returns what
// the call returns, with -errno in place of -1.
class TtySyscalls {
public:
    virtual int open(const char* path, int flags) = 0;
    virtual int close(int fd) = 0;
    virtual int tcgetattr(int fd, termios& attributes) = 0;
    virtual int tcsetattr(int fd, int action, const termios& attributes) = 0;
    // TIOCMBIS, TIOCMBIC and TIOCMGET, all of which take an int of TIOCM_ bits.
    virtual int ioctl(int fd, unsigned long request, int& bits) = 0;

protected:
    ~TtySyscalls() = default;
};

// The calls of the running system.
TtySyscalls& systemTtyCalls();

class TtyLines : public LineAccess {
public:
    explicit TtyLines(std::string path, TtySyscalls& calls = systemTtyCalls());
    ~TtyLines() override;
    TtyLines(const TtyLines&) = delete;
    TtyLines& operator=(const TtyLines&) = delete;

    void setControl(ModemControl bit, bool set) override;
    std::uint8_t readStatus() override;
    void wait(std::uint32_t counts) override;
    void beginOperation() override;

private:
    bool reachable();
    void openDevice();
    bool modemIoctl(unsigned long request, int& bits);

    std::string path_;
    TtySyscalls& calls_;
    int fd_ = -1;
    bool mayOpen_ = true;
};

}  // namespace serbus
