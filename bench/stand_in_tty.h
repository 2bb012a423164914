#pragma once
// A stand-in serial device for the tty backend.  No pseudo-terminal answers
// the modem ioctls (TIOCMBIS, TIOCMBIC and TIOCMGET fail with ENOTTY there),
// and the benchmarks never open a real port, so this device answers them
// itself, as a UART with the interface and no chip on its lines would,
// behind the backend's system-call seam.  Each modem ioctl is still made for real, on a pty, so
// that it costs one trip into the kernel's tty layer as on a real port.
// Every call through the seam is counted.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>

#include "platform/tty_lines.h"

struct SyscallCounts {
    std::uint64_t opens = 0;
    std::uint64_t closes = 0;
    std::uint64_t attributeCalls = 0;  // tcgetattr and tcsetattr
    std::uint64_t setBits = 0;         // TIOCMBIS
    std::uint64_t clearBits = 0;       // TIOCMBIC
    std::uint64_t getBits = 0;         // TIOCMGET

    std::uint64_t total() const { return opens + closes + attributeCalls + setBits + clearBits + getBits; }
};

class StandInTty final : public serbus::TtySyscalls {
public:
    SyscallCounts counts;

    StandInTty()
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            throw std::runtime_error("no pseudo-terminal");
        pty_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (pty_ < 0)
            throw std::runtime_error("no pseudo-terminal");
    }
    ~StandInTty()
    {
        ::close(pty_);
        ::close(master_);
    }
    StandInTty(const StandInTty&) = delete;
    StandInTty& operator=(const StandInTty&) = delete;

    int open(const char*, int) override
    {
        ++counts.opens;
        return pty_;
    }
    // The pty belongs to the stand-in and outlives the backend's use of it.
    int close(int) override
    {
        ++counts.closes;
        return 0;
    }
    int tcgetattr(int fd, termios& attributes) override
    {
        ++counts.attributeCalls;
        return ::tcgetattr(fd, &attributes) == 0 ? 0 : -1;
    }
    int tcsetattr(int fd, int action, const termios& attributes) override
    {
        ++counts.attributeCalls;
        return ::tcsetattr(fd, action, &attributes) == 0 ? 0 : -1;
    }
    int ioctl(int fd, unsigned long request, int& bits) override
    {
        int scratch = bits;
        ::ioctl(fd, request, &scratch);
        switch (request) {
        case TIOCMBIS:
            ++counts.setBits;
            lines_ |= bits;
            break;
        case TIOCMBIC:
            ++counts.clearBits;
            lines_ &= ~bits;
            break;
        default:
            ++counts.getBits;
            // The interface and no chip: DCD follows DTR, DSR, CTS and RI inactive.
            bits = lines_ | (lines_ & TIOCM_DTR ? TIOCM_CAR : 0);
            break;
        }
        return 0;
    }

private:
    int master_ = -1;
    int pty_ = -1;
    int lines_ = 0;
};
