#include <gtest/gtest.h>
#include <cstdlib>

#include "com_ports.h"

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

TEST(ComPorts, EachComNameIsItsTtySUnlessTheEnvironmentNamesAnother)
{
    const char* saved = std::getenv("SERBUS_COM3");
    const std::string restore = saved ? saved : "";

    unsetenv("SERBUS_COM3");
    EXPECT_EQ(comports::deviceForCom(3), "/dev/ttyS2");
    setenv("SERBUS_COM3", "", 1);
    EXPECT_EQ(comports::deviceForCom(3), "/dev/ttyS2");
    setenv("SERBUS_COM3", "/dev/ttyUSB0", 1);
    EXPECT_EQ(comports::deviceForCom(3), "/dev/ttyUSB0");
    setenv("SERBUS_COM3", "sim", 1);
    EXPECT_EQ(comports::deviceForCom(3), comports::simDevice);

    setenv("SERBUS_COM3", restore.c_str(), 1);
}
