// A fixed status wait: the time it is written as, and its line in ports.conf.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ports_conf.h"
#include "status_wait.h"

namespace {

using comports::parseStatusWait;

TEST(StatusWait, ATimeInMillisecondsOrMicrosecondsWithinItsBounds)
{
    const std::pair<const char*, std::int64_t> good[] = {
        {"12 ms", 12'000'000}, {"12ms", 12'000'000},   {"0.5ms", 500'000}, {"750us", 750'000},
        {"0 ms", 0},           {"100ms", 100'000'000}, {"1.25 us", 1'250}, {"16\tms", 16'000'000},
        {"100000us", 100'000'000}, {"1000 ms", 1'000'000'000}, {"1000000us", 1'000'000'000},
    };
    for (const auto& [text, ns] : good) {
        EXPECT_EQ(parseStatusWait(text), ns) << text;
        EXPECT_EQ(parseStatusWait(comports::statusWaitText(ns)), ns) << comports::statusWaitText(ns);
    }
    for (const char* bad : {"", "12", "ms", "12 s", "12 msec", "-1ms", "+1ms", "1e3us", ".5ms", "5.ms", "1.2.3ms",
                            "1000.001ms", "1001 ms", "1000001us", "0.0001us", "99999999999999ms", "12 ms junk", "0x10ms"})
        EXPECT_EQ(parseStatusWait(bad), std::nullopt) << bad;
    EXPECT_EQ(comports::statusWaitText(12'500'000), "12500us");
    EXPECT_EQ(comports::statusWaitText(1'250), "1.250us");
    EXPECT_EQ(comports::statusWaitVariable(2), "SERBUS_COM2_STATUS_WAIT");
}

TEST(StatusWait, ALineOfItsOwnInPortsConfForTheDeviceTheFileGives)
{
    const comports::PortsConf conf = comports::parsePortsConf(
        "COM2 status-wait = 12 ms  # the CH340 the measurement misjudges\n"
        "COM2 = /dev/serial/by-id/usb-1a86_USB_Serial-if00-port0\n"
        "com4\tstatus-wait=0ms\n"
        "COM4 = /dev/ttyUSB1\n",
        "p");
    EXPECT_TRUE(conf.warnings.empty()) << conf.warnings.front();
    ASSERT_TRUE(conf.statusWait[1]);
    EXPECT_EQ(conf.statusWait[1]->ns, 12'000'000);
    EXPECT_EQ(conf.statusWait[1]->line, 1);
    ASSERT_TRUE(conf.statusWait[3]);
    EXPECT_EQ(conf.statusWait[3]->ns, 0);
    EXPECT_FALSE(conf.statusWait[0]);
    EXPECT_FALSE(conf.statusWait[2]);
}

TEST(StatusWait, EachFaultyLineIsOneWarningNamingItsLine)
{
    struct Case {
        std::string line;
        std::string warning;
    };
    const Case cases[] = {
        {"COM1 status-wait = fast", "status-wait must be a time from 0 to 1000 ms such as \"12 ms\", not \"fast\", ignored"},
        {"COM1 status-wait = 12", "status-wait must be a time from 0 to 1000 ms such as \"12 ms\", not \"12\", ignored"},
        {"COM1 status-wait = 1250 ms",
         "status-wait must be a time from 0 to 1000 ms such as \"12 ms\", not \"1250 ms\", ignored"},
        {"COM1 status-wait =", "status-wait must be a time from 0 to 1000 ms such as \"12 ms\", not \"\", ignored"},
        {"COM1 colour = red", "unknown setting \"colour\" (status-wait), ignored"},
        {"COM9 status-wait = 1 ms", "unknown name \"COM9 status-wait\" (COM1 to COM4), ignored"},
        {"COM2 status-wait = 1 ms", "COM2 status-wait without a COM2 device in this file, ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const comports::PortsConf conf = comports::parsePortsConf("COM1 = /dev/ttyUSB1\n" + c.line + "\n", "/etc/x.conf");
        ASSERT_TRUE(conf.com[0]);
        EXPECT_EQ(conf.com[0]->device, "/dev/ttyUSB1");
        for (const auto& wait : conf.statusWait)
            EXPECT_FALSE(wait);
        EXPECT_EQ(conf.warnings, std::vector<std::string>{"/etc/x.conf:2: " + c.warning});
    }
    const comports::PortsConf twice =
        comports::parsePortsConf("COM1 = /dev/ttyUSB1\nCOM1 status-wait = 4ms\nCOM1 status-wait = 8ms\n", "p");
    ASSERT_TRUE(twice.statusWait[0]);
    EXPECT_EQ(twice.statusWait[0]->ns, 8'000'000);
    EXPECT_EQ(twice.warnings, std::vector<std::string>{"p:3: COM1 status-wait again: this line replaces line 2"});
}

}  // namespace
