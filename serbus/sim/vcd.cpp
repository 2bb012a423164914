#include "sim/vcd.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>

#include "sim/trace_file.h"

namespace serbus::sim {

namespace {

constexpr char sclId = 'c';
constexpr char sdaId = 'd';

}  // namespace

std::FILE* traceRefused(const std::string& path, const char* why)
{
    std::fprintf(stderr, "serbus: no bus trace: %s %s\n", path.c_str(), why);
    return nullptr;
}

std::FILE* traceCannotWrite(const std::string& path, int error)
{
    std::fprintf(stderr, "serbus: no bus trace, cannot write %s: %s\n", path.c_str(), std::strerror(error));
    return nullptr;
}

VcdTrace::VcdTrace(const std::string& path, bool scl, bool sda)
    : path_(path), file_(openTraceFile(path)), scl_(scl), sda_(sda)
{
    if (file_ == nullptr)
        return;
    std::fprintf(file_,
                 "$version SERBUS simulated site $end\n"
                 "$timescale 1 ns $end\n"
                 "$var wire 1 %c scl $end\n"
                 "$var wire 1 %c sda $end\n"
                 "$enddefinitions $end\n"
                 "#0\n"
                 "$dumpvars\n%d%c\n%d%c\n$end\n",
                 sclId, sdaId, scl ? 1 : 0, sclId, sda ? 1 : 0, sdaId);
    flush();
}

VcdTrace::~VcdTrace()
{
    if (file_ != nullptr)
        std::fclose(file_);
}

void VcdTrace::lines(std::uint64_t ns, bool scl, bool sda)
{
    if (file_ == nullptr || (scl == scl_ && sda == sda_))
        return;
    std::fprintf(file_, "#%" PRIu64 "\n", ns);
    if (scl != scl_)
        std::fprintf(file_, "%d%c\n", scl ? 1 : 0, sclId);
    if (sda != sda_)
        std::fprintf(file_, "%d%c\n", sda ? 1 : 0, sdaId);
    scl_ = scl;
    sda_ = sda;
    flush();
}

void VcdTrace::mark(std::uint64_t ns)
{
    if (file_ == nullptr)
        return;
    std::fprintf(file_, "#%" PRIu64 "\n", ns);
    flush();
}

// The file is complete after every step, whenever the program ends.  A write
// that fails (a full disk, a size limit) ends the trace there.
void VcdTrace::flush()
{
    if (std::fflush(file_) == 0)
        return;
    std::fprintf(stderr, "serbus: bus trace ended, cannot write %s: %s\n", path_.c_str(), std::strerror(errno));
    std::fclose(file_);
    file_ = nullptr;
}

}  // namespace serbus::sim
