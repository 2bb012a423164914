// Every COM name's device, where that came from, the port's state and a
// status wait the configuration fixes; then the serial adapters present, by
// the names that survive replugging, each with its driver and whether that
// driver's status read is live or cached.  Nothing is opened: the state is
// the busy test's, the drivers are sysfs's.
#include <cwchar>
#include <ostream>

#include "com_ports.h"
#include "sim_adapter.h"
#include "commands.h"
#include "port_busy.h"
#include "port_table.h"
#include "printable.h"

namespace cli {

namespace {

std::string state(const std::string& device)
{
    if (comports::isSimDevice(device))
        return "free (simulated site)";
    const portbusy::PortState found = portbusy::portState(device);
    if (found.condition == portbusy::Condition::busy)
        return "busy: " + describeHolder(found.holder);
    return describeCondition(found, device);
}

}  // namespace

// A byte the locale cannot decode counts as UTF-8 would show it, one cell
// a character.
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

namespace {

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
    printColumns(console.out, "", comNameRows(state));

    const auto found = comports::serialAdapters(adapters);
    console.out << "\nserial adapters:" << (found.empty() ? " none found\n" : "\n");
    if (found.empty())
        return exit_code::done;
    std::vector<Row> rows;
    for (const auto& adapter : found) {
        const std::string driver = adapter.driver.driver.empty() ? "-" : comports::printable(adapter.driver.driver);
        const std::string device = adapter.name == adapter.device ? "" : " -> " + comports::printable(adapter.device);
        rows.push_back({comports::printable(adapter.name) + device, driver, statusWords(adapter.driver),
                        described(adapter.driver)});
    }
    printColumns(console.out, "  ", rows);
    console.out << "live: each status read asks the adapter.  cached: the adapter's last report, some\n"
                   "milliseconds old; the bus waits for it, and serbus check PORT measures how long.\n";
    return exit_code::done;
}

}  // namespace cli
