#include "windows_ports.h"

#include <windows.h>
#include <setupapi.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace comports {

namespace {

// The device setup class Ports (COM and LPT), as Windows numbers it.
constexpr GUID portsClass{0x4d36e978, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};

std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// COM2 before COM10; a name of another form after them, by name.
bool numberOrder(const WindowsPort& a, const WindowsPort& b)
{
    const auto number = [](const std::string& name) {
        return name.starts_with("COM") ? std::strtol(name.c_str() + 3, nullptr, 10) : 100000L;
    };
    return number(a.name) != number(b.name) ? number(a.name) < number(b.name) : a.name < b.name;
}

std::string stringValue(HKEY key, const char* name)
{
    char value[256] = {};
    DWORD size = sizeof value - 1;
    DWORD type = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS
        || type != REG_SZ)
        return {};
    return std::string(value, strnlen(value, size));
}

std::string property(HDEVINFO devices, SP_DEVINFO_DATA& device, DWORD which)
{
    char value[512] = {};
    DWORD type = 0;
    if (!SetupDiGetDeviceRegistryPropertyA(devices, &device, which, &type, reinterpret_cast<BYTE*>(value),
                                           sizeof value - 1, nullptr)
        || type != REG_SZ)
        return {};
    return value;
}

WindowsPort& entry(std::vector<WindowsPort>& ports, const std::string& name)
{
    for (WindowsPort& port : ports)
        if (port.name == name)
            return port;
    return ports.emplace_back(WindowsPort{name, {}, {}, {}, false});
}

void addSerialComm(std::vector<WindowsPort>& ports)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    for (DWORD i = 0;; ++i) {
        char name[256];
        DWORD nameSize = sizeof name;
        char value[256] = {};
        DWORD valueSize = sizeof value - 1;
        DWORD type = 0;
        if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(value), &valueSize)
            != ERROR_SUCCESS)
            break;
        if (type == REG_SZ && value[0])
            entry(ports, upper(std::string(value, strnlen(value, valueSize))));
    }
    RegCloseKey(key);
}

void addPlugAndPlay(std::vector<WindowsPort>& ports)
{
    const HDEVINFO devices = SetupDiGetClassDevsA(&portsClass, nullptr, nullptr, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE)
        return;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(devices, i, &device); ++i) {
        const HKEY key = SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        if (key == INVALID_HANDLE_VALUE)
            continue;
        const std::string name = upper(stringValue(key, "PortName"));
        RegCloseKey(key);
        if (!name.starts_with("COM"))
            continue;  // a printer port
        WindowsPort& port = entry(ports, name);
        port.friendlyName = property(devices, device, SPDRP_FRIENDLYNAME);
        port.service = property(devices, device, SPDRP_SERVICE);
        port.maker = property(devices, device, SPDRP_MFG);
        const std::string bus = upper(property(devices, device, SPDRP_ENUMERATOR_NAME));
        port.usb = bus == "USB" || bus == "FTDIBUS";
    }
    SetupDiDestroyDeviceInfoList(devices);
}

}  // namespace

std::vector<WindowsPort> windowsPorts()
{
    std::vector<WindowsPort> ports;
    addSerialComm(ports);
    addPlugAndPlay(ports);
    std::sort(ports.begin(), ports.end(), numberOrder);
    return ports;
}

WindowsPort windowsPort(const std::string& device)
{
    const std::string name = upper(device.starts_with("\\\\.\\") ? device.substr(4) : device);
    for (WindowsPort& port : windowsPorts())
        if (port.name == name)
            return port;
    return {};
}

}  // namespace comports
