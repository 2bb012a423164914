// What Windows tells of the driver behind a COM port: its service, as
// Plug and Play names it (windows_ports.h).
#include "tty_driver.h"

#include "windows_ports.h"

namespace comports {

TtyDriver ttyDriver(const std::string& device, const std::string&)
{
    const WindowsPort port = windowsPort(device);
    TtyDriver found;
    found.driver = port.service;
    found.usb = port.usb;
    found.maker = port.maker;
    found.product = port.friendlyName;
    return found;
}

}  // namespace comports
