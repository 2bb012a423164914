#include "sim/vcd.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>

namespace serbus::sim {

namespace {
constexpr char sclId = 'c';
constexpr char sdaId = 'd';
}  // namespace

VcdTrace::VcdTrace(const std::string& path, bool scl, bool sda)
    : file_(std::fopen(path.c_str(), "w")), scl_(scl), sda_(sda)
{
    if (file_ == nullptr) {
        std::fprintf(stderr, "serbus: no bus trace, cannot write %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return;
    }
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

// The site lives as long as the library, which may never be unloaded: the
// file must be complete after every step.
void VcdTrace::flush()
{
    std::fflush(file_);
}

}  // namespace serbus::sim
