#include "port_table.h"

#include <algorithm>

#include "printable.h"
#include "status_wait.h"

namespace cli {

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

std::vector<Row> comNameRows(std::string (*state)(const std::string& device))
{
    std::vector<Row> ports;
    for (int com = 1; com <= 4; ++com) {
        const comports::ComDevice found = comports::comDevice(com);
        ports.push_back(
            {"COM" + std::to_string(com), comports::printable(found.device), origin(found), state(found.device)});
        if (found.statusWait.ns)
            ports.back().push_back("status wait " + comports::statusWaitText(*found.statusWait.ns) + " from "
                                   + comports::printable(found.statusWait.source));
    }
    return ports;
}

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

std::string statusWords(const comports::TtyDriver& driver)
{
    switch (comports::statusReportOf(driver)) {
    case comports::StatusReport::live: return "live status";
    case comports::StatusReport::cached: return "cached status";
    case comports::StatusReport::unknown: return "status unknown";
    }
    return {};
}

}  // namespace cli
