#include "sim/trace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace serbus::sim {

// The path is looked at before the open, so that a FIFO or a device is
// never opened, and the descriptor after it, since the path may have
// changed in between.  O_NONBLOCK keeps even that open from waiting on a
// FIFO; O_NOCTTY keeps a terminal from becoming the program's own.
std::FILE* openTraceFile(const std::string& path)
{
    struct stat status{};
    if (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
        return traceRefused(path, "is not a regular file");
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return traceCannotWrite(path, errno);
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return traceRefused(path, "is not a regular file");
    }
    std::FILE* file = fdopen(fd, "w");
    if (file == nullptr) {
        const int error = errno;
        close(fd);
        return traceCannotWrite(path, error);
    }
    return file;
}

}  // namespace serbus::sim
