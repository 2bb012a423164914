#include "platform/tty_lines.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "line_settings.h"
#include "platform/spin_wait.h"

namespace serbus {

namespace {

class SystemTtyCalls final : public TtySyscalls {
public:
    int open(const char* path, int flags) override { return result(::open(path, flags)); }
    int close(int fd) override { return result(::close(fd)); }
    int tcgetattr(int fd, termios& attributes) override { return result(::tcgetattr(fd, &attributes)); }
    int tcsetattr(int fd, int action, const termios& attributes) override
    {
        return result(::tcsetattr(fd, action, &attributes));
    }
    int ioctl(int fd, unsigned long request, int& bits) override { return result(::ioctl(fd, request, &bits)); }

private:
    static int result(int r) { return r < 0 ? -errno : r; }
};

// Trivially destructible, so it outlives every port closed at exit.
constinit SystemTtyCalls systemCalls;

int tiocmBit(ModemControl bit)
{
    return bit == ModemControl::dtr ? TIOCM_DTR : TIOCM_RTS;
}

// TIOCMGET's bits in the places of the 8250's modem-status register; the
// register's four change bits have no counterpart and read 0.
std::uint8_t modemStatus(int tiocm)
{
    std::uint8_t status = 0;
    if (tiocm & TIOCM_CAR)
        status |= modem_status::dcd;
    if (tiocm & TIOCM_RNG)
        status |= modem_status::ri;
    if (tiocm & TIOCM_DSR)
        status |= modem_status::dsr;
    if (tiocm & TIOCM_CTS)
        status |= modem_status::cts;
    return status;
}

// What an unplugged adapter, or a ttyS node with no UART behind it, answers.
bool deviceGone(int error)
{
    return error == EIO || error == ENXIO || error == ENODEV;
}

}  // namespace

TtySyscalls& systemTtyCalls()
{
    return systemCalls;
}

TtyLines::TtyLines(std::string path, TtySyscalls& calls, std::optional<std::int64_t> fixedStatusWaitNs)
    : path_(std::move(path)), calls_(calls), fixedStatusWaitNs_(fixedStatusWaitNs)
{
}

TtyLines::~TtyLines()
{
    if (fd_ >= 0)
        calls_.close(fd_);
}

void TtyLines::setControl(ModemControl bit, bool set)
{
    int bits = tiocmBit(bit);
    if (reachable() && modemIoctl(set ? TIOCMBIS : TIOCMBIC, bits))
        timing_.lineChanged(*this);
}

std::uint8_t TtyLines::readStatus()
{
    if (!reachable())
        return 0x00;
    timing_.beforeStatusRead(*this);
    int bits = 0;
    return modemIoctl(TIOCMGET, bits) ? modemStatus(bits) : 0x00;
}

void TtyLines::wait(std::uint32_t counts)
{
    spinWait(counts);
}

void TtyLines::beginOperation()
{
    mayOpen_ = true;
    if (fd_ >= 0 && timing_.measureAgainDue(*this))
        timing_.measure(*this, fixedStatusWaitNs_);
}

bool TtyLines::reachable()
{
    if (fd_ < 0 && mayOpen_) {
        mayOpen_ = false;
        openDevice();
    }
    return fd_ >= 0 && timing_.reachable();
}

void TtyLines::openDevice()
{
    // Close-on-exec: a child of the program must not hold the device.
    const int fd = calls_.open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    termios attributes{};
    if (calls_.tcgetattr(fd, attributes) != 0) {
        calls_.close(fd);
        return;
    }
    comports::setModemLineAttributes(attributes);
    if (calls_.tcsetattr(fd, TCSANOW, attributes) != 0) {
        calls_.close(fd);
        return;
    }
    fd_ = fd;
    timing_.measure(*this, fixedStatusWaitNs_);
}

bool TtyLines::modemIoctl(unsigned long request, int& bits)
{
    const int result = calls_.ioctl(fd_, request, bits);
    if (result < 0 && deviceGone(-result)) {
        calls_.close(fd_);
        fd_ = -1;
        mayOpen_ = false;
    }
    return result >= 0;
}

std::optional<comports::RawLines::Levels> TtyLines::read()
{
    int bits = 0;
    if (fd_ < 0 || !modemIoctl(TIOCMGET, bits))
        return std::nullopt;
    return Levels{(bits & TIOCM_DTR) != 0, (bits & TIOCM_RTS) != 0, (bits & TIOCM_CAR) != 0};
}

bool TtyLines::set(comports::ModemLine line, bool asserted)
{
    int bits = line == comports::ModemLine::dtr ? TIOCM_DTR : TIOCM_RTS;
    return fd_ >= 0 && modemIoctl(asserted ? TIOCMBIS : TIOCMBIC, bits);
}

}  // namespace serbus
