#include "library_report.h"

namespace cli {

std::optional<comports::PortReport> LibraryReport::latest(int com)
{
    readAvailable();
    for (std::size_t end; (end = pending_.find('\n')) != std::string::npos; pending_.erase(0, end + 1))
        if (const auto report = comports::parseReportLine(std::string_view(pending_).substr(0, end));
            report && report->com >= 1 && report->com <= 4)
            latest_[report->com] = report;
    return com >= 1 && com <= 4 ? latest_[com] : std::nullopt;
}

}  // namespace cli
