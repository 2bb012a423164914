#include "platform/spin_wait.h"

#include <time.h>

namespace serbus {

namespace {

void (*portlessWait)(std::uint32_t counts) = spinWait;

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

void waitWithoutPort(std::uint32_t counts)
{
    portlessWait(counts);
}

void replaceWaitWithoutPortForTesting(void (*wait)(std::uint32_t counts))
{
    portlessWait = wait ? wait : spinWait;
}

}  // namespace serbus
