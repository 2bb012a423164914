#include "library_report.h"

#include <fcntl.h>
#include <unistd.h>

#include "host.h"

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
    comports::setVariable(comports::reportVariable, std::to_string(writeEnd_));
}

LibraryReport::~LibraryReport()
{
    comports::unsetVariable(comports::reportVariable);
    if (readEnd_ >= 0) {
        close(readEnd_);
        close(writeEnd_);
    }
}

void LibraryReport::readAvailable()
{
    char chunk[512];
    for (ssize_t n; readEnd_ >= 0 && (n = read(readEnd_, chunk, sizeof chunk)) > 0;)
        pending_.append(chunk, static_cast<std::size_t>(n));
}

}  // namespace cli
