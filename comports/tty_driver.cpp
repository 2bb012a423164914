#include "tty_driver.h"

#include <array>

namespace comports {

StatusReport statusReportOf(std::string_view driver)
{
    // Linux's drivers, then Windows' services of the same kinds: the USB
    // modem class (usbser), Prolific's and WCH's.
    static constexpr std::array<std::string_view, 4> live{"serial8250", "serial", "ftdi_sio", "cp210x"};
    static constexpr std::array<std::string_view, 9> cached{"pl2303", "ch341-uart", "ch341", "cdc_acm", "usbser",
                                                            "Ser2pl", "Ser2pl64", "CH341SER", "CH341SER_A64"};
    for (std::string_view name : live)
        if (driver == name)
            return StatusReport::live;
    for (std::string_view name : cached)
        if (driver == name)
            return StatusReport::cached;
    return StatusReport::unknown;
}

StatusReport statusReportOf(const TtyDriver& found)
{
    if (!found.usb && !found.driver.empty())
        return StatusReport::live;
    return statusReportOf(found.driver);
}

PortKnowledge portKnowledge(const TtyDriver& found)
{
    const bool caches = statusReportOf(found) == StatusReport::cached;
    return {caches, caches ? found.reportIntervalNs : 0};
}

const char* statusReportName(StatusReport report)
{
    switch (report) {
    case StatusReport::live: return "live";
    case StatusReport::cached: return "cached";
    case StatusReport::unknown: return "unknown";
    }
    return "unknown";
}

}  // namespace comports
