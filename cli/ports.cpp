// Every COM name's device, where that came from, the port's state and a
// status wait the configuration fixes; then the serial adapters present, by
// the names that survive replugging, each with its driver and whether that
// driver's status read is live or cached.  Nothing is opened: the state is
// the busy test's, the drivers are sysfs's.
#include <algorithm>
#include <cwchar>
#include <ostream>
#include <vector>

#include "com_ports.h"
#include "sim_adapter.h"
#include "commands.h"
#include "port_busy.h"
#include "printable.h"
#include "status_wait.h"

namespace cli {

namespace {

using Row = std::vector<std::string>;

std::string origin(const comports::ComDevice& found)
{
    switch (found.origin) {
    case comports::Origin::environment: return "environment " + found.source;
    case comports::Origin::userFile:
    case comports::Origin::systemFile: return "file " + comports::printable(found.source);
    case comports::Origin::builtIn: return "default";
    }
    return {};
}

std::string state(const std::string& device)
{
    if (comports::isSimDevice(device))
        return "free (simulated site)";
    const portbusy::PortState found = portbusy::portState(device);
    if (found.condition == portbusy::Condition::busy)
        return "busy: " + describeHolder(found.holder);
    return describeCondition(found, device);
}

// The cells a terminal gives the text: a device name may hold any bytes.  A
// byte the locale cannot decode counts as UTF-8 would show it, one cell a
// character.
std::size_t displayWidth(const std::string& text)
{
    std::size_t width = 0;
    std::mbstate_t shift{};
    for (std::size_t at = 0; at < text.size();) {
        wchar_t c = 0;
        const std::size_t n = std::mbrtowc(&c, text.data() + at, text.size() - at, &shift);
        if (n == 0 || n > text.size() - at) {
            shift = {};
            width += (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80 ? 0 : 1;
            ++at;
            continue;
        }
        const int cells = wcwidth(c);
        width += cells < 0 ? 1 : static_cast<std::size_t>(cells);
        at += n;
    }
    return width;
}

// Each column but the last padded to its widest cell, two spaces apart.
void printColumns(std::ostream& out, const std::string& indent, const std::vector<Row>& rows)
{
    std::vector<std::size_t> widths;
    for (const Row& row : rows)
        for (std::size_t i = 0; i + 1 < row.size(); ++i) {
            widths.resize(std::max(widths.size(), i + 1));
            widths[i] = std::max(widths[i], displayWidth(row[i]));
        }
    for (const Row& row : rows) {
        std::string line = indent;
        for (std::size_t i = 0; i + 1 < row.size(); ++i)
            line += row[i] + std::string(widths[i] - displayWidth(row[i]) + 2, ' ');
        line += row.empty() ? "" : row.back();
        out << line.substr(0, line.find_last_not_of(' ') + 1) << "\n";
    }
}

std::string status(const comports::TtyDriver& driver)
{
    switch (comports::statusReportOf(driver)) {
    case comports::StatusReport::live: return "live status";
    case comports::StatusReport::cached: return "cached status";
    case comports::StatusReport::unknown: return "status unknown";
    }
    return {};
}

// "FTDI FT232R USB UART, serial A10KZ3QX", as far as the adapter says.
std::string described(const comports::TtyDriver& driver)
{
    std::string words = driver.maker;
    if (!driver.product.empty())
        words += (words.empty() ? "" : " ") + driver.product;
    if (!driver.serial.empty())
        words += (words.empty() ? "serial " : ", serial ") + driver.serial;
    return comports::printable(words);
}

}  // namespace

int runPorts(const Console& console, const comports::AdapterPlaces& adapters)
{
    comports::configurationWarnings();  // read the files even where the environment decides
    std::vector<Row> ports;
    for (int com = 1; com <= 4; ++com) {
        const comports::ComDevice found = comports::comDevice(com);
        ports.push_back(
            {"COM" + std::to_string(com), comports::printable(found.device), origin(found), state(found.device)});
        if (found.statusWait.ns)
            ports.back().push_back("status wait " + comports::statusWaitText(*found.statusWait.ns) + " from "
                                   + comports::printable(found.statusWait.source));
    }
    printColumns(console.out, "", ports);

    const auto found = comports::serialAdapters(adapters);
    console.out << "\nserial adapters:" << (found.empty() ? " none found\n" : "\n");
    if (found.empty())
        return exit_code::done;
    std::vector<Row> rows;
    for (const auto& adapter : found) {
        const std::string driver = adapter.driver.driver.empty() ? "-" : comports::printable(adapter.driver.driver);
        const std::string device = adapter.name == adapter.device ? "" : " -> " + comports::printable(adapter.device);
        rows.push_back(
            {comports::printable(adapter.name) + device, driver, status(adapter.driver), described(adapter.driver)});
    }
    printColumns(console.out, "  ", rows);
    console.out << "live: each status read asks the adapter.  cached: the adapter's last report, some\n"
                   "milliseconds old; the bus waits for it, and serbus check PORT measures how long.\n";
    return exit_code::done;
}

}  // namespace cli
