// The port registry: which base address reaches which lines.

#include <gtest/gtest.h>

#include <cstdlib>

#include "no_real_ports.h"
#include "ports.h"
#include "serbus.h"
#include "sim/adapter.h"
#include "sim/site.h"

namespace {

constexpr std::uint16_t com1 = 0x3F8;  // a device path that does not exist
constexpr std::uint16_t com2 = 0x2F8;  // the simulated site

TEST(PortRegistry, EveryBaseAddressIsAcceptedAndAllButTheComPortsReadAsNothing)
{
    for (std::uint32_t base = 0; base <= 0xFFFF; ++base) {
        if (base != com2) {
            ASSERT_EQ(BERIB(static_cast<std::uint16_t>(base)), 0x00) << base;
        }
    }
}

TEST(PortRegistry, UnreachablePortsReadAsAnEmptyBus)
{
    HITROST(1);
    for (const std::uint16_t base : {std::uint16_t{0x0000}, std::uint16_t{0x0378}, com1, std::uint16_t{0xFFFF}}) {
        SCOPED_TRACE(base);
        INIT(base);
        START(base);
        EXPECT_EQ(PISIBYTE(0x76, base), 0);
        EXPECT_EQ(BERIBYTE(base), 0xFF);
        EXPECT_EQ(BERIBYTELAST(base), 0xFF);
        STOP(base);
        EXPECT_EQ(DCD(base), 1);
        EXPECT_EQ(CARDPRESENT(base), 1);
    }
}

TEST(PortRegistry, AComPortIsOpenedOnceAndKept)
{
    serbus::LineAccess& first = serbus::holdPort(com2).lines;
    EXPECT_EQ(&serbus::holdPort(com2).lines, &first);
    EXPECT_NE(dynamic_cast<serbus::sim::Site*>(&first), nullptr);
}

TEST(PortRegistry, AnAttachedPortStandsInUntilDetached)
{
    serbus::sim::Site standIn;
    serbus::LineAccess& own = serbus::holdPort(com2).lines;
    serbus::attachPortForTesting(com2, &standIn);
    EXPECT_EQ(&serbus::holdPort(com2).lines, &standIn);
    serbus::attachPortForTesting(com2, nullptr);
    EXPECT_EQ(&serbus::holdPort(com2).lines, &own);
}

// A wait the configuration fixes reaches the port the devices' way and
// replaces the measured one, longer or shorter; one that is not given
// leaves the measured wait.
TEST(PortRegistry, AFixedStatusWaitReplacesTheMeasuredOne)
{
    constexpr std::uint16_t com3 = 0x3E8;
    constexpr std::uint16_t com4 = 0x2E8;
    const char* const adapter = "sim:change=0.1ms,cached=4ms";
    const ScopedComDevice longer(1, adapter);
    const ScopedComDevice shorter(3, adapter);
    const ScopedComDevice measured(4, adapter);
    setenv("SERBUS_COM1_STATUS_WAIT", "30ms", 1);
    setenv("SERBUS_COM3_STATUS_WAIT", "0ms", 1);
    unsetenv("SERBUS_COM4_STATUS_WAIT");
    const struct {
        std::uint16_t base;
        std::optional<std::int64_t> waitNs;  // the measured one when not given
    } table[] = {
        {com1, 30'000'000},
        {com3, 0},
        {com4, std::nullopt},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.base);
        auto* lines = dynamic_cast<serbus::sim::AdapterLines*>(&serbus::holdPort(row.base).lines);
        ASSERT_NE(lines, nullptr);
        INIT(row.base);
        EXPECT_EQ(lines->statusDelay().kind, comports::StatusDelay::Kind::cached);
        EXPECT_GE(lines->statusDelay().waitNs, 4'000'000);
        EXPECT_EQ(lines->statusWaitNs(), row.waitNs.value_or(lines->statusDelay().waitNs));
    }
    unsetenv("SERBUS_COM1_STATUS_WAIT");
    unsetenv("SERBUS_COM3_STATUS_WAIT");
}

}  // namespace
