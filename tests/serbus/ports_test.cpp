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

// Each test leaves the registry as it found it: what it opened is closed,
// so that the next test opens the devices its environment names.
class PortRegistry : public ::testing::Test {
protected:
    ~PortRegistry() override
    {
        for (const std::uint16_t base : {com1, com2, std::uint16_t{0x3E8}, std::uint16_t{0x2E8}})
            serbus::forgetPortForTesting(base);
    }
};

TEST_F(PortRegistry, EveryBaseAddressIsAcceptedAndAllButTheComPortsReadAsNothing)
{
    for (std::uint32_t base = 0; base <= 0xFFFF; ++base) {
        if (base != com2) {
            ASSERT_EQ(BERIB(static_cast<std::uint16_t>(base)), 0x00) << base;
        }
    }
}

TEST_F(PortRegistry, UnreachablePortsReadAsAnEmptyBus)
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

TEST_F(PortRegistry, AComPortIsOpenedOnceAndKept)
{
    serbus::LineAccess& first = serbus::holdPort(com2).lines;
    EXPECT_EQ(&serbus::holdPort(com2).lines, &first);
    EXPECT_NE(dynamic_cast<serbus::sim::Site*>(&first), nullptr);
}

TEST_F(PortRegistry, AnAttachedPortStandsInUntilDetached)
{
    serbus::sim::Site standIn;
    serbus::LineAccess& own = serbus::holdPort(com2).lines;
    serbus::attachPortForTesting(com2, &standIn);
    EXPECT_EQ(&serbus::holdPort(com2).lines, &standIn);
    serbus::attachPortForTesting(com2, nullptr);
    EXPECT_EQ(&serbus::holdPort(com2).lines, &own);
}

// A wait the configuration gives reaches the port the devices' way and is
// a floor: the longer of it and the measured wait is used.
TEST_F(PortRegistry, AConfiguredStatusWaitIsAFloorUnderTheMeasuredOne)
{
    constexpr std::uint16_t com3 = 0x3E8;
    constexpr std::uint16_t com4 = 0x2E8;
    const char* const adapter = "sim:change=0.1ms,cached=4ms";
    const struct {
        std::uint16_t base;
        int com;
        const char* configured;
        comports::StatusWaitInForce::From from;
    } table[] = {
        {com1, 1, "200ms", comports::StatusWaitInForce::From::configured},
        {com3, 3, "0ms", comports::StatusWaitInForce::From::measured},
        {com4, 4, nullptr, comports::StatusWaitInForce::From::measured},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.base);
        const ScopedComDevice device(row.com, adapter);
        const std::string variable = "SERBUS_COM" + std::to_string(row.com) + "_STATUS_WAIT";
        if (row.configured)
            setenv(variable.c_str(), row.configured, 1);
        auto* lines = dynamic_cast<serbus::sim::AdapterLines*>(&serbus::holdPort(row.base).lines);
        ASSERT_NE(lines, nullptr);
        INIT(row.base);
        EXPECT_EQ(lines->statusDelay().kind, comports::StatusDelay::Kind::cached);
        EXPECT_EQ(lines->statusWatch()->wait().from, row.from);
        EXPECT_GE(lines->statusWaitNs(), 4'000'000);
        if (row.from == comports::StatusWaitInForce::From::configured) {
            EXPECT_EQ(lines->statusWaitNs(), 200'000'000);
        }
        unsetenv(variable.c_str());
    }
}

}  // namespace
