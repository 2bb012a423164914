#include "port.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "com_ports.h"
#include "invocation.h"
#include "line_settings.h"
#include "sim_adapter.h"

namespace cli {

namespace {

using portbusy::Condition;

std::string groupOf(const std::string& device)
{
    struct stat node {};
    if (stat(device.c_str(), &node) == 0)
        if (const group* owner = getgrgid(node.st_gid))
            return owner->gr_name;
    return "dialout";
}

int refuse(std::ostream& err, const std::string& device, const std::string& why)
{
    err << "serbus: " << device << ": " << why << "\n";
    return exit_code::portUnavailable;
}

int tiocmget(int descriptor)
{
    int lines = 0;
    if (descriptor < 0)
        return 0;
    return ioctl(descriptor, TIOCMGET, &lines) == 0 ? 0 : errno;
}

StatusRead statusRead = tiocmget;

}  // namespace

void replaceStatusReadForTesting(StatusRead read)
{
    statusRead = read ? read : tiocmget;
}

bool deviceGone(const Port& port)
{
    const int error = statusRead(port.ownDescriptor);
    return error == EIO || error == ENXIO || error == ENODEV;
}

int portLost(const Port& port, std::ostream& err)
{
    err << "serbus: " << port.device
        << ": the device went away during the command (adapter unplugged?): what the bus seemed to answer means "
           "nothing\n";
    return exit_code::portUnavailable;
}

Port choosePort(const std::string& given)
{
    Port port;
    if (const auto com = comports::comNumber(given)) {
        port.com = *com;
        const comports::ComDevice found = comports::comDevice(port.com);
        port.device = found.device;
        port.statusWaitNs = found.statusWait.ns;
    } else {
        port.device = given;
    }
    port.base = comports::baseForCom(port.com);
    setenv(comports::environmentVariable(port.com).c_str(), port.device.c_str(), 1);
    comports::setStatusWaitVariable(port.com, port.statusWaitNs);
    return port;
}

std::string describeHolder(const portbusy::Holder& holder)
{
    std::string text = holder.lockFile.empty() ? "" : "lock file " + holder.lockFile;
    if (holder.pid > 0) {
        text += (text.empty() ? "pid " : ", pid ") + std::to_string(holder.pid);
        if (!holder.command.empty())
            text += " (" + holder.command + ")";
    }
    return text;
}

std::string describeCondition(const portbusy::PortState& state, const std::string& device)
{
    switch (state.condition) {
    case Condition::free: return "free";
    case Condition::busy: return "in use by " + describeHolder(state.holder);
    case Condition::missing: return "no such device";
    case Condition::notADevice: return "not a device";
    case Condition::noUart: return "no UART behind this port";
    case Condition::noPermission: {
        const std::string group = groupOf(device);
        return "no permission (join the group " + group + ": sudo usermod -aG " + group
               + " \"$USER\", then log in again)";
    }
    }
    return {};
}

PortClaim::~PortClaim()
{
    if (fd_ >= 0)
        close(fd_);
}

int PortClaim::take(const Port& port, bool force, std::ostream& err)
{
    std::string fault;
    if (comports::isSimDevice(port.device))
        return port.device == comports::simDevice || comports::simAdapterModel(port.device, &fault)
                   ? exit_code::done
                   : refuse(err, port.device, fault);
    const portbusy::PortState state = portbusy::portState(port.device);
    if (state.condition == Condition::busy && !force)
        return refuse(err, port.device,
                      describeCondition(state, port.device)
                          + "; two programs on one bus corrupt each other's transfers"
                            " (--force drives it all the same)");
    if (state.condition != Condition::free && state.condition != Condition::busy)
        return refuse(err, port.device, describeCondition(state, port.device));

    fd_ = open(port.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
        return refuse(err, port.device, std::strerror(errno));
    struct stat node {};
    if (fstat(fd_, &node) != 0 || !S_ISCHR(node.st_mode))
        return refuse(err, port.device, "not a device");
    termios attributes{};
    if (tcgetattr(fd_, &attributes) != 0)
        return refuse(err, port.device, "not a serial port with modem lines");
    // Closing the port, the tool's exit included, must drop no line.
    comports::setModemLineAttributes(attributes);
    if (tcsetattr(fd_, TCSANOW, &attributes) != 0)
        return refuse(err, port.device, std::string("cannot set the tty: ") + std::strerror(errno));
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0)
        return refuse(err, port.device, errno == EWOULDBLOCK ? "in use by another serbus" : std::strerror(errno));
    if (statusRead(fd_) != 0)
        return refuse(err, port.device, "not a serial port with modem lines");
    return exit_code::done;
}

}  // namespace cli
