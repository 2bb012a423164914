#include <gtest/gtest.h>

#include <string>

#include "scratch_folder.h"
#include "tty_driver.h"

namespace {

using comports::StatusReport;

// A sysfs tree laid out as the kernel lays it out: a ttyUSB below its
// usb-serial port below the USB interface, a ttyACM below the interface
// itself, a ttyS below the serial core's two devices (Linux 6.5 and later),
// a pseudo-terminal's class entry without a device.
class FakeSysfs : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string usb = "sys/devices/pci0000:00/0000:00:14.0/usb1/";
        device(usb + "1-2", "FTDI", "FT232R USB UART", "A10KZ3QX");
        dir.link(usb + "1-2/1-2:1.0/driver", "../../../../../../bus/usb/drivers/ftdi_sio");
        dir.link(usb + "1-2/1-2:1.0/ttyUSB0/driver", "../../../../../../../bus/usb-serial/drivers/ftdi_sio");
        dir.link(usb + "1-2/1-2:1.0/ttyUSB0/subsystem", "../../../../../../../bus/usb-serial");
        tty("ttyUSB0", usb + "1-2/1-2:1.0/ttyUSB0");

        // A CH340 has no serial number string.
        dir.write(usb + "1-3/idVendor", "1a86\n");
        dir.write(usb + "1-3/product", "USB Serial\n");
        dir.link(usb + "1-3/1-3:1.0/ttyUSB1/driver", "../../../../../../../bus/usb-serial/drivers/ch341-uart");
        tty("ttyUSB1", usb + "1-3/1-3:1.0/ttyUSB1");

        device(usb + "1-4", "Arduino (www.arduino.cc)", "Arduino Uno", "8573531");
        dir.link(usb + "1-4/1-4:1.0/driver", "../../../../../../bus/usb/drivers/cdc_acm");
        tty("ttyACM0", usb + "1-4/1-4:1.0");

        const std::string pnp = "sys/devices/pnp0/00:04/";
        dir.link(pnp + "driver", "../../../bus/pnp/drivers/serial");
        dir.link(pnp + "subsystem", "../../../bus/pnp");
        dir.link(pnp + "00:04:0/driver", "../../../../bus/serial-base/drivers/ctrl");
        dir.link(pnp + "00:04:0/subsystem", "../../../../bus/serial-base");
        dir.link(pnp + "00:04:0/00:04:0.0/driver", "../../../../../bus/serial-base/drivers/port");
        dir.link(pnp + "00:04:0/00:04:0.0/subsystem", "../../../../../bus/serial-base");
        tty("ttyS0", pnp + "00:04:0/00:04:0.0");

        dir.link("sys/devices/platform/serial8250/driver", "../../../bus/platform/drivers/serial8250");
        tty("ttyS1", "sys/devices/platform/serial8250");

        dir.folder("sys/devices/virtual/tty/ptmx");
        dir.link("sys/class/tty/ptmx", dir.path("sys/devices/virtual/tty/ptmx"));

        for (const char* name : {"ttyUSB0", "ttyUSB1", "ttyACM0", "ttyS0", "ttyS1", "ptmx", "ttyUSB9"})
            dir.write(std::string("dev/") + name, "");
        dir.link("dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10KZ3QX-if00-port0", "../../ttyUSB0");
    }

    void device(const std::string& at, const std::string& maker, const std::string& product, const std::string& serial)
    {
        dir.write(at + "/idVendor", "0403\n");
        dir.write(at + "/manufacturer", maker + "\n");
        dir.write(at + "/product", product + "\n");
        dir.write(at + "/serial", serial + "\n");
    }

    // The class entry and the tty's own device, whose "device" link names
    // the hardware.
    void tty(const std::string& name, const std::string& hardware)
    {
        dir.link(hardware + "/tty/" + name + "/device", "../..");
        dir.link("sys/class/tty/" + name, dir.path(hardware + "/tty/" + name));
    }

    comports::TtyDriver driverOf(const std::string& device) const
    {
        return comports::ttyDriver(dir.path(device), dir.path("sys"));
    }

    ScratchFolder dir;
};

TEST_F(FakeSysfs, NamesTheDriverAndTheUsbDevicesStrings)
{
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
        {"dev/ttyS1", "serial8250", false, "", "", "", StatusReport::live},
        {"dev/ptmx", "", false, "", "", "", StatusReport::unknown},
        {"dev/ttyUSB9", "", false, "", "", "", StatusReport::unknown},  // no class entry: unplugged
        {"dev/missing", "", false, "", "", "", StatusReport::unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        const comports::TtyDriver found = driverOf(c.device);
        EXPECT_EQ(found.driver, c.driver);
        EXPECT_EQ(found.usb, c.usb);
        EXPECT_EQ(found.maker, c.maker);
        EXPECT_EQ(found.product, c.product);
        EXPECT_EQ(found.serial, c.serial);
        EXPECT_EQ(comports::statusReportOf(found), c.report);
    }
    EXPECT_EQ(comports::ttyDriver("sim", dir.path("sys")).driver, "");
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
