#include "platform/spin_wait.h"

#include <time.h>

namespace serbus {

namespace {
std::int64_t nowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}
}  // namespace

void spinWait(std::uint32_t counts)
{
    const std::int64_t end = nowNs() + std::int64_t{counts} * 10;
    while (nowNs() < end) {
    }
}

}  // namespace serbus
