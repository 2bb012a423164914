// The report's pipe on Windows: a pipe of the C runtime, whose descriptors
// the library shares with the program (both use the system's msvcrt.dll),
// read only as far as it holds bytes, so that a read never waits.
#include "library_report.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include "host.h"

namespace cli {

namespace {

// Room for every report of a run, so that the library's write never waits.
constexpr unsigned pipeBytes = 1 << 16;

}  // namespace

LibraryReport::LibraryReport()
{
    int ends[2];
    if (_pipe(ends, pipeBytes, _O_BINARY | _O_NOINHERIT) != 0)
        return;
    readEnd_ = ends[0];
    writeEnd_ = ends[1];
    comports::setVariable(comports::reportVariable, std::to_string(writeEnd_));
}

LibraryReport::~LibraryReport()
{
    comports::unsetVariable(comports::reportVariable);
    if (readEnd_ >= 0) {
        _close(readEnd_);
        _close(writeEnd_);
    }
}

void LibraryReport::readAvailable()
{
    if (readEnd_ < 0)
        return;
    const auto pipe = reinterpret_cast<HANDLE>(_get_osfhandle(readEnd_));
    char chunk[512];
    for (DWORD available = 0; PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0;) {
        const int n = _read(readEnd_, chunk, available < sizeof chunk ? available : sizeof chunk);
        if (n <= 0)
            return;
        pending_.append(chunk, static_cast<std::size_t>(n));
    }
}

}  // namespace cli
