#pragma once
// Windows only: the COM ports Windows knows, by the names it gives them,
// with what Plug and Play tells of each (its friendly name, the service of
// its driver, its maker).  Read from the registry and SetupAPI; nothing is
// opened.

#include <string>
#include <vector>

namespace comports {

struct WindowsPort {
    std::string name;          // "COM3"
    std::string friendlyName;  // "USB Serial Port (COM3)", where Windows has one
    std::string service;       // the driver's service: "usbser", "FTDIBUS", "Serial"; empty where unknown
    std::string maker;
    bool usb = false;          // the port sits on a USB device
};

// The ports in HARDWARE\DEVICEMAP\SERIALCOMM (each port present, as its
// driver enters it there) and those of the device class Ports that name a
// port (their PortName), each once, COM2 before COM10.
std::vector<WindowsPort> windowsPorts();

// The port of that name (COM3, com3 or \\.\COM3) among them; an empty one
// where Windows knows none.
WindowsPort windowsPort(const std::string& device);

}  // namespace comports
