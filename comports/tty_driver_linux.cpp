// What sysfs tells of the driver behind a tty.
#include "tty_driver.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "status_wait.h"

namespace comports {

namespace {

namespace fs = std::filesystem;

std::string linkName(const fs::path& link)
{
    std::error_code error;
    const fs::path target = fs::read_symlink(link, error);
    return error ? std::string() : target.filename().string();
}

std::string firstLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// The interval of the interface's interrupt IN endpoint ("ep_83" with type
// "Interrupt", direction "in", interval "1ms"), at the first folder from at
// upwards that is a USB interface.
std::int64_t reportInterval(const fs::path& at)
{
    std::error_code error;
    for (fs::path up = at; up.has_relative_path(); up = up.parent_path()) {
        if (!fs::exists(up / "bInterfaceNumber", error))
            continue;
        for (const fs::directory_entry& entry : fs::directory_iterator(up, error)) {
            const fs::path endpoint = entry.path();
            if (!endpoint.filename().string().starts_with("ep_") || firstLine(endpoint / "type") != "Interrupt"
                || firstLine(endpoint / "direction") != "in")
                continue;
            if (const auto ns = parseTime(firstLine(endpoint / "interval")))
                return *ns;
        }
        return 0;
    }
    return 0;
}

}  // namespace

TtyDriver ttyDriver(const std::string& device, const std::string& sysRoot)
{
    std::error_code error;
    const fs::path node = fs::canonical(device, error);
    if (error)
        return {};
    fs::path at = fs::canonical(fs::path(sysRoot) / "class/tty" / node.filename() / "device", error);
    if (error)
        return {};
    // Since Linux 6.5 a UART's tty hangs below two serial-base devices of the
    // core ("port", "ctrl"); the hardware's driver is the first one above them.
    while (linkName(at / "subsystem") == "serial-base" && at.has_relative_path())
        at = at.parent_path();
    TtyDriver found;
    found.driver = linkName(at / "driver");
    // A ttyUSB's device is the usb-serial port, a ttyACM's the USB interface;
    // the USB device with its strings is the first one above with a vendor id.
    for (fs::path up = at; up.has_relative_path(); up = up.parent_path()) {
        if (fs::exists(up / "idVendor", error)) {
            found.usb = true;
            found.maker = firstLine(up / "manufacturer");
            found.product = firstLine(up / "product");
            found.serial = firstLine(up / "serial");
            found.reportIntervalNs = reportInterval(at);
            break;
        }
    }
    return found;
}

}  // namespace comports
