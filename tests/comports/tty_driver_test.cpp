#include <gtest/gtest.h>

#include <string>

#include "fake_sysfs.h"
#include "tty_driver.h"

namespace {

using comports::StatusReport;

TEST(TtyDriver, NamesTheDriverAndTheUsbDevicesStrings)
{
    const ScratchFolder dir;
    FakeSysfs sys(dir);
    sys.usbSerial("ttyUSB0", "1-2", "ftdi_sio", {"FTDI", "FT232R USB UART", "A10KZ3QX"});
    sys.usbSerial("ttyUSB1", "1-3", "ch341-uart", {"", "USB Serial", ""});
    sys.acm("ttyACM0", "1-4", {"Arduino (www.arduino.cc)", "Arduino Uno", "8573531"});
    sys.uart("ttyS0", "00:04");
    sys.virtualTty("ptmx");
    dir.write("dev/ttyUSB9", "");  // a node left behind by an unplugged adapter
    dir.link("dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10KZ3QX-if00-port0", "../../ttyUSB0");

    struct Case {
        std::string device, driver;
        bool usb;
        std::string maker, product, serial;
        StatusReport report;
    };
    const Case cases[] = {
        {"dev/ttyUSB0", "ftdi_sio", true, "FTDI", "FT232R USB UART", "A10KZ3QX", StatusReport::live},
        {"dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10KZ3QX-if00-port0", "ftdi_sio", true, "FTDI",
         "FT232R USB UART", "A10KZ3QX", StatusReport::live},
        {"dev/ttyUSB1", "ch341-uart", true, "", "USB Serial", "", StatusReport::cached},
        {"dev/ttyACM0", "cdc_acm", true, "Arduino (www.arduino.cc)", "Arduino Uno", "8573531", StatusReport::cached},
        {"dev/ttyS0", "serial", false, "", "", "", StatusReport::live},
        {"dev/ptmx", "", false, "", "", "", StatusReport::unknown},
        {"dev/ttyUSB9", "", false, "", "", "", StatusReport::unknown},
        {"dev/missing", "", false, "", "", "", StatusReport::unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        const comports::TtyDriver found = comports::ttyDriver(dir.path(c.device), sys.root());
        EXPECT_EQ(found.driver, c.driver);
        EXPECT_EQ(found.usb, c.usb);
        EXPECT_EQ(found.maker, c.maker);
        EXPECT_EQ(found.product, c.product);
        EXPECT_EQ(found.serial, c.serial);
        EXPECT_EQ(comports::statusReportOf(found), c.report);
    }
    EXPECT_EQ(comports::ttyDriver("sim", sys.root()).driver, "");
}

TEST(StatusReport, ByDriverName)
{
    for (const char* live : {"serial8250", "serial", "ftdi_sio", "cp210x"})
        EXPECT_EQ(comports::statusReportOf(live), StatusReport::live) << live;
    for (const char* cached : {"pl2303", "ch341-uart", "ch341", "cdc_acm"})
        EXPECT_EQ(comports::statusReportOf(cached), StatusReport::cached) << cached;
    for (const char* unknown : {"", "option1", "usb_serial_simple", "ftdi"})
        EXPECT_EQ(comports::statusReportOf(unknown), StatusReport::unknown) << unknown;
    // A UART's driver that the table does not name is still a UART.
    EXPECT_EQ(comports::statusReportOf(comports::TtyDriver{"dw-apb-uart", false, "", "", ""}), StatusReport::live);
    EXPECT_EQ(comports::statusReportOf(comports::TtyDriver{"xr_serial", true, "", "", ""}), StatusReport::unknown);
}

}  // namespace
