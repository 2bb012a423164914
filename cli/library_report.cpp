#include "library_report.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace cli {

LibraryReport::LibraryReport()
{
    int ends[2];
    // Neither end blocks: the library drops a report rather than wait, and
    // a read finds what is there.
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    readEnd_ = ends[0];
    writeEnd_ = ends[1];
    setenv(comports::reportVariable, std::to_string(writeEnd_).c_str(), 1);
}

LibraryReport::~LibraryReport()
{
    unsetenv(comports::reportVariable);
    if (readEnd_ >= 0) {
        close(readEnd_);
        close(writeEnd_);
    }
}

std::optional<comports::PortReport> LibraryReport::latest(int com)
{
    char chunk[512];
    for (ssize_t n; readEnd_ >= 0 && (n = read(readEnd_, chunk, sizeof chunk)) > 0;)
        pending_.append(chunk, static_cast<std::size_t>(n));
    for (std::size_t end; (end = pending_.find('\n')) != std::string::npos; pending_.erase(0, end + 1))
        if (const auto report = comports::parseReportLine(std::string_view(pending_).substr(0, end));
            report && report->com >= 1 && report->com <= 4)
            latest_[report->com] = report;
    return com >= 1 && com <= 4 ? latest_[com] : std::nullopt;
}

}  // namespace cli
