#pragma once
// No test or benchmark may reach this machine's serial ports, even when run
// by hand: every COM name points at the simulated site (COM2) or at a device
// that does not exist, as CTest sets them for every test.

#include <cstdlib>
#include <optional>
#include <string>

inline void pointComNamesAwayFromRealPorts()
{
    setenv("SERBUS_COM1", "/nonexistent/serbus-test-com1", 1);
    setenv("SERBUS_COM2", "sim", 1);
    setenv("SERBUS_COM3", "/nonexistent/serbus-test-com3", 1);
    setenv("SERBUS_COM4", "/nonexistent/serbus-test-com4", 1);
}

// COM1 to COM4 names another device while this lives.
class ScopedComDevice {
public:
    ScopedComDevice(int com, const std::string& device) : variable_("SERBUS_COM" + std::to_string(com))
    {
        if (const char* named = getenv(variable_.c_str()))
            before_ = named;
        setenv(variable_.c_str(), device.c_str(), 1);
    }
    ~ScopedComDevice()
    {
        if (before_)
            setenv(variable_.c_str(), before_->c_str(), 1);
        else
            unsetenv(variable_.c_str());
    }
    ScopedComDevice(const ScopedComDevice&) = delete;
    ScopedComDevice& operator=(const ScopedComDevice&) = delete;

private:
    std::string variable_;
    std::optional<std::string> before_;
};
