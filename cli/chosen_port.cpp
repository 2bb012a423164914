// The port a command drives, from the name given, and what a failure of it
// during the command is called: the same on Linux and on Windows.
#include <cerrno>

#include "com_ports.h"
#include "host.h"
#include "invocation.h"
#include "port.h"
#include "printable.h"
#include "sim_adapter.h"
#include "status_delay.h"
#include "transaction.h"

namespace cli {

namespace {

std::string whyPortFailed(int error)
{
    switch (error) {
    case ENODEV: return "the device went away during the command (adapter unplugged?)";
    case EBUSY: return "another program took the port's lock file before the bus was opened";
    case dataLineLowAfterStop:
        return "the data line reads low after the stop, where no chip may hold it: a chip holds it (serbus recover "
               "frees it), or the adapter's status has stopped following the line";
    case dataLineHighWhileHeldLow:
        return "the data line reads high while the bus holds it low: the interface has no power, or the adapter's "
               "status has stopped following the line";
    case EAGAIN:
        return "its status came too late: the adapter reported a change of the data line late or not at all, and "
               "no answer could be confirmed";
    default:
        return "the adapter did not answer a request (" + comports::errorText(error)
               + "); the port is still open, so the next command may go through";
    }
}

}  // namespace

int portFailed(const Port& port, int error, std::ostream& err)
{
    err << "serbus: " << comports::printable(port.device) << ": " << whyPortFailed(error)
        << ": what the bus seemed to answer means nothing\n";
    return exit_code::portUnavailable;
}

std::optional<int> testSimulatedPort(const Port& port, std::ostream& err)
{
    if (!comports::isSimDevice(port.device))
        return std::nullopt;
    std::string fault;
    if (port.device == comports::simDevice || comports::simAdapterModel(port.device, &fault))
        return exit_code::done;
    err << "serbus: " << comports::printable(port.device) << ": " << fault << "\n";
    return exit_code::usage;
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
    return port;
}

}  // namespace cli
