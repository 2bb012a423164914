#include <gtest/gtest.h>

#include <utility>

#include "scratch_folder.h"
#include "serial_adapters.h"

namespace {

TEST(SerialAdapters, ByIdNamesFirstThenTheDevicesInNumberOrder)
{
    const ScratchFolder dir;
    for (const char* name : {"ttyUSB10", "ttyUSB2", "ttyACM0", "ttyS0", "null"})
        dir.write(std::string("dev/") + name, "");
    const std::string ftdi = dir.link("by-id/usb-FTDI_FT232R_A1-if00-port0", "../dev/ttyUSB10");
    const std::string gone = dir.link("by-id/usb-Prolific_B2-if00-port0", "../dev/ttyUSB3");
    const std::string dev = dir.path("dev");

    std::vector<std::pair<std::string, std::string>> found;
    for (const auto& adapter : comports::serialAdapters({dir.path("by-id"), dev, dir.path("sys")}))
        found.emplace_back(adapter.name, adapter.device);
    EXPECT_EQ(found, (std::vector<std::pair<std::string, std::string>>{
                         {ftdi, dev + "/ttyUSB10"},
                         {gone, "(dangling link)"},
                         {dev + "/ttyACM0", dev + "/ttyACM0"},
                         {dev + "/ttyUSB2", dev + "/ttyUSB2"},
                         {dev + "/ttyUSB10", dev + "/ttyUSB10"},
                     }));
    EXPECT_TRUE(comports::serialAdapters({dir.path("none"), dir.path("none"), dir.path("none")}).empty());
}

}  // namespace
