// The COM names' devices: the environment, then the user's file, then the
// system's, then the default, for each name separately.  Both files are the
// test's own (XDG_CONFIG_HOME and SERBUS_SYSTEM_PORTS_CONF point into its
// folder).

#include <gtest/gtest.h>

#include <cstdlib>

#include "com_ports.h"
#include "ports_conf.h"
#include "scratch_folder.h"
#include "status_wait.h"

namespace {

using comports::Origin;

TEST(ComPorts, TheFourBaseAddressesAreCom1ToCom4)
{
    const std::uint16_t bases[] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
    for (int com = 1; com <= 4; ++com) {
        EXPECT_EQ(comports::comForBase(bases[com - 1]), com);
        EXPECT_EQ(comports::baseForCom(com), bases[com - 1]);
    }
    for (int other : {0x000, 0x2F9, 0x3FC, 0xFFFF})
        EXPECT_EQ(comports::comForBase(static_cast<std::uint16_t>(other)), std::nullopt) << other;
}

class ComMapping : public testing::Test {
protected:
    ComMapping()
    {
        for (int com = 1; com <= 4; ++com)
            unsetenv(comports::environmentVariable(com).c_str());
        setenv("XDG_CONFIG_HOME", dir.path("config").c_str(), 1);
        setenv("SERBUS_SYSTEM_PORTS_CONF", dir.path("etc/ports.conf").c_str(), 1);
        comports::forgetConfigurationForTesting();
    }
    ~ComMapping() override { comports::forgetConfigurationForTesting(); }

    std::string user(const std::string& text) { return dir.write("config/serbus/ports.conf", text); }
    std::string system(const std::string& text) { return dir.write("etc/ports.conf", text); }

    ScratchFolder dir;
};

TEST_F(ComMapping, EachComNameTakesTheFirstPlaceThatNamesIt)
{
    const std::string userFile = user("COM1 = /dev/serial/by-id/usb-adapter-port0\nCOM2=sim\n");
    const std::string systemFile = system("COM1 = /dev/ttyUSB7\nCOM3 = /dev/ttyACM0\n");
    setenv("SERBUS_COM2", "/dev/ttyUSB0", 1);
    struct Case {
        int com;
        std::string device;
        Origin origin;
        std::string source;
    };
    const Case cases[] = {
        {1, "/dev/serial/by-id/usb-adapter-port0", Origin::userFile, userFile + ":1"},
        {2, "/dev/ttyUSB0", Origin::environment, "SERBUS_COM2"},
        {3, "/dev/ttyACM0", Origin::systemFile, systemFile + ":2"},
        {4, "/dev/ttyS3", Origin::builtIn, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.com);
        const comports::ComDevice found = comports::comDevice(c.com);
        EXPECT_EQ(found.device, c.device);
        EXPECT_EQ(found.origin, c.origin);
        EXPECT_EQ(found.source, c.source);
        EXPECT_EQ(comports::deviceForCom(c.com), c.device);
    }
}

TEST_F(ComMapping, AnEmptyVariableNamesNothing)
{
    setenv("SERBUS_COM3", "", 1);
    EXPECT_EQ(comports::deviceForCom(3), "/dev/ttyS2");
    setenv("SERBUS_COM3", "sim", 1);
    EXPECT_EQ(comports::deviceForCom(3), comports::simDevice);
}

// Read once per process: a change to the file shows in the next process.
TEST_F(ComMapping, TheFilesAreReadOnceAtTheFirstNeed)
{
    user("COM1 = /dev/ttyUSB0\n");
    setenv("SERBUS_COM1", "sim", 1);
    EXPECT_EQ(comports::deviceForCom(1), "sim");
    unsetenv("SERBUS_COM1");
    user("COM1 = /dev/ttyUSB1\n");
    EXPECT_EQ(comports::deviceForCom(1), "/dev/ttyUSB1") << "not read before the environment left COM1 open";
    user("COM1 = /dev/ttyUSB2\n");
    EXPECT_EQ(comports::deviceForCom(1), "/dev/ttyUSB1");
}

// The library holds its own copy of the mapping: handed the devices, it
// reads no file again and drives what the program's busy test looked at.
TEST_F(ComMapping, DevicesHandedToTheLibraryStandInTheEnvironment)
{
    user("COM1 = /dev/ttyUSB0\n");
    system("COM3 = /dev/ttyACM0\n");
    comports::handDevicesToLibrary(comports::devicesForAllComs());
    const char* const expected[] = {"/dev/ttyUSB0", "/dev/ttyS1", "/dev/ttyACM0", "/dev/ttyS3"};
    for (int com = 1; com <= 4; ++com) {
        const char* inEnvironment = std::getenv(comports::environmentVariable(com).c_str());
        ASSERT_NE(inEnvironment, nullptr) << com;
        EXPECT_STREQ(inEnvironment, expected[com - 1]);
    }
    comports::forgetConfigurationForTesting();
    user("COM1 = /dev/ttyUSB5\n");
    EXPECT_EQ(comports::comDevice(1).origin, Origin::environment);
    EXPECT_EQ(comports::deviceForCom(1), "/dev/ttyUSB0");
}

// A fixed status wait was written for one adapter: it comes only with the
// device given beside it, and reaches the library the devices' way.
TEST_F(ComMapping, AFixedStatusWaitGoesWithItsDevice)
{
    for (int com = 1; com <= 4; ++com)
        unsetenv(comports::statusWaitVariable(com).c_str());
    const std::string userFile = user("COM1 = /dev/ttyUSB0\nCOM1 status-wait = 12 ms\nCOM3 = /dev/ttyUSB2\n");
    system("COM2 = /dev/ttyUSB1\nCOM2 status-wait = 4ms\nCOM3 status-wait = 8ms\nCOM3 = /dev/ttyUSB3\n"
           "COM4 = /dev/ttyUSB4\nCOM4 status-wait = 16ms\n");
    setenv("SERBUS_COM4", "/dev/ttyACM0", 1);
    struct Case {
        int com;
        std::optional<std::int64_t> ns;
        std::string source;
    };
    const Case cases[] = {
        {1, 12'000'000, userFile + ":2"},
        {2, 4'000'000, dir.path("etc/ports.conf") + ":2"},
        {3, std::nullopt, ""},  // the system file's wait was for its own COM3 device
        {4, std::nullopt, ""},  // and this one for the device the environment replaced
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.com);
        const comports::ComDevice found = comports::comDevice(c.com);
        EXPECT_EQ(found.statusWait.ns, c.ns);
        EXPECT_EQ(found.statusWait.source, c.source);
    }

    comports::handDevicesToLibrary(comports::devicesForAllComs());
    EXPECT_STREQ(std::getenv("SERBUS_COM1_STATUS_WAIT"), "12ms");
    EXPECT_STREQ(std::getenv("SERBUS_COM2_STATUS_WAIT"), "4ms");
    EXPECT_EQ(std::getenv("SERBUS_COM3_STATUS_WAIT"), nullptr);
    comports::forgetConfigurationForTesting();
    user("");
    system("");
    EXPECT_EQ(comports::comDevice(1).statusWait.ns, 12'000'000);
    EXPECT_EQ(comports::comDevice(1).statusWait.source, "SERBUS_COM1_STATUS_WAIT");

    // A wait that is no time is ignored with a warning, once, as a file's.
    setenv("SERBUS_COM4_STATUS_WAIT", "soon", 1);
    testing::internal::CaptureStderr();
    const comports::ComDevice faulty = comports::comDevice(4);
    comports::comDevice(4);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string(program_invocation_short_name)
                  + ": warning: SERBUS_COM4_STATUS_WAIT=soon is no time from 0 to 1000 ms such as 12ms, ignored\n");
    EXPECT_EQ(faulty.statusWait.ns, std::nullopt);
    for (int com = 1; com <= 4; ++com)
        unsetenv(comports::statusWaitVariable(com).c_str());
}

TEST_F(ComMapping, XdgConfigHomeUnsetEmptyOrRelativeMeansDotConfig)
{
    setenv("HOME", dir.path("home").c_str(), 1);
    const std::string inHome = dir.path("home/.config/serbus/ports.conf");
    for (const char* value : {static_cast<const char*>(nullptr), "", "relative/config"}) {
        SCOPED_TRACE(value ? value : "(unset)");
        if (value)
            setenv("XDG_CONFIG_HOME", value, 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(comports::userPortsConfPath(), inHome);
    }
}

TEST_F(ComMapping, TheFilesWarningsGoToStderrOnce)
{
    const std::string file = user("COM9 = /dev/ttyUSB0\n");
    testing::internal::CaptureStderr();
    comports::deviceForCom(1);
    comports::deviceForCom(2);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, std::string(program_invocation_short_name) + ": warning: " + file
                           + ":1: unknown name \"COM9\" (COM1 to COM4), ignored\n");
    EXPECT_EQ(comports::configurationWarnings().size(), 1u);
}

}  // namespace
