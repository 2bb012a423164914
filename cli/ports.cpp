// Every COM name's device, where that came from and the port's state; then
// the serial adapters present, by the names that survive replugging.  Nothing
// is opened: the state is the busy test's.
#include <algorithm>
#include <array>

#include "com_ports.h"
#include "commands.h"
#include "port_busy.h"
#include "printable.h"

namespace cli {

namespace {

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
    if (device == comports::simDevice)
        return "free (simulated site)";
    const portbusy::PortState found = portbusy::portState(device);
    if (found.condition == portbusy::Condition::busy)
        return "busy: " + describeHolder(found.holder);
    return describeCondition(found, device);
}

std::string padded(const std::string& text, std::size_t width)
{
    return text + std::string(width - text.size() + 2, ' ');
}

}  // namespace

int runPorts(const Console& console, const comports::AdapterPlaces& adapters)
{
    comports::configurationWarnings();  // read the files even where the environment decides
    std::array<std::array<std::string, 4>, 4> rows;
    std::array<std::size_t, 3> widths{};
    for (int com = 1; com <= 4; ++com) {
        const comports::ComDevice found = comports::comDevice(com);
        auto& row = rows.at(static_cast<std::size_t>(com - 1));
        row = {"COM" + std::to_string(com), comports::printable(found.device), origin(found), state(found.device)};
        for (std::size_t i = 0; i < widths.size(); ++i)
            widths[i] = std::max(widths[i], row[i].size());
    }
    for (const auto& row : rows)
        console.out << padded(row[0], widths[0]) << padded(row[1], widths[1]) << padded(row[2], widths[2]) << row[3]
                    << "\n";
    const auto found = comports::serialAdapters(adapters);
    console.out << "\nserial adapters:" << (found.empty() ? " none found\n" : "\n");
    for (const auto& adapter : found)
        console.out << "  " << comports::printable(adapter.name)
                    << (adapter.name == adapter.device ? "" : " -> " + comports::printable(adapter.device)) << "\n";
    return exit_code::done;
}

}  // namespace cli
