// The interface's self-test: the data line must follow DTR, as DCD reads it
// back.  The clock has no read-back and the card-present input is not wired,
// so neither can be tested.  Then the port's own speed, from the
// measurement: one line change, one status read, how late the status shows
// a change, and what that makes of the bus.
#include <array>
#include <cstdio>
#include <string>

#include "bus_steps.h"
#include "commands.h"
#include "printable.h"
#include "serbus.h"

namespace cli {

namespace {

using comports::StatusDelay;

struct Step {
    const char* what;
    void (*action)(std::uint16_t base);
    bool readsHigh;
};

const std::array<Step, 3> steps{{
    {"bus idle, the data line reads high:      ", [](std::uint16_t base) { INIT(base); }, true},
    {"DTR pulls the data line low, reads low:  ", [](std::uint16_t base) { SDA(base, 0); }, false},
    {"DTR releases the data line, reads high:  ", [](std::uint16_t base) { SDA(base, 1); }, true},
}};

// Detect's scan: the 7-bit addresses 0x03..0x77, each START, its write
// address byte, STOP.
constexpr int scannedAddresses = 0x77 - 0x03 + 1;

const char* verdict(const std::array<bool, 3>& passed)
{
    if (!passed[0] || !passed[2])
        return "a chip holds the data line low (try serbus recover), or DCD is miswired";
    if (!passed[1])
        return "the data line does not follow: no interface on this port, the interface has no power (it takes "
               "+5 V from the unit), or DTR/DCD are not wired";
    return nullptr;
}

// DSR is not wired on the interface, so there it never reads asserted; a
// bare port (no cable, or a cable with nothing on it) may show DCD, DSR and
// CTS all asserted, which reads as a data line held low.
constexpr std::uint8_t dsrAsserted = 0x20;

const char* const noInterfaceAfterAll =
    "DCD reads the data line low, but DSR is asserted, which the interface never does (DSR is not wired on it): "
    "this looks like a port without the interface; or else a chip holds the data line low (try serbus recover)";

// A result line's caption, in the column of the step lines.
std::string caption(const std::string& text)
{
    constexpr std::size_t width = 41;
    return text + std::string(text.size() < width ? width - text.size() : 1, ' ');
}

std::string milliseconds(double ns)
{
    char text[32];
    std::snprintf(text, sizeof text, ns < 10e6 ? "%.2f ms" : "%.0f ms", ns / 1e6);
    return text;
}

std::string statusDelay(const StatusDelay& status)
{
    switch (status.kind) {
    case StatusDelay::Kind::live: return "live: a status read shows a line change at once";
    case StatusDelay::Kind::cached:
        return "cached, about " + milliseconds(static_cast<double>(status.longestNs))
               + ": each status read after a line change waits " + milliseconds(static_cast<double>(status.waitNs));
    case StatusDelay::Kind::neverFollows:
        return std::string("never follows: DCD reads the data line ") + (status.readsLow ? "low" : "high")
               + " all through";
    case StatusDelay::Kind::noAnswer: return "not measured: the port answers no modem-line call";
    }
    return {};
}

// A byte written: 28 line changes, 26 bus waits, and the acknowledge's
// status read with its wait; a probe of the scan adds START and STOP.
std::string onTheBus(const StatusDelay& status, std::uint16_t delay)
{
    const double change = static_cast<double>(status.lineChangeNs);
    const double read = static_cast<double>(status.statusReadNs + status.waitNs);
    const double busWait = (delay == 0 ? 65536.0 : delay) * 10.0;
    const double byte = 28 * change + read + 26 * busWait;
    const double probe = byte + 4 * change + 4 * busWait;
    char scan[32];
    std::snprintf(scan, sizeof scan, "%.1f s", scannedAddresses * probe / 1e9);
    return "about " + milliseconds(byte) + " a byte, about " + scan + " for detect's scan";
}

// The port's timing lines: nothing measured on the ideal port.
void printTiming(const std::optional<StatusDelay>& measured, std::uint16_t delay, const Console& console)
{
    if (!measured) {
        console.out << caption("status delay:") << "none: the simulated site's ideal port, not measured\n";
        return;
    }
    const StatusDelay& status = *measured;
    console.out << caption("one line change (median):") << milliseconds(double(status.lineChangeNs)) << "\n"
                << caption("one status read (median):") << milliseconds(double(status.statusReadNs)) << "\n"
                << caption("status delay:") << statusDelay(status) << "\n";
    if (status.kind == StatusDelay::Kind::live || status.kind == StatusDelay::Kind::cached)
        console.out << caption("on the bus, at --delay " + std::to_string(delay) + ":") << onTheBus(status, delay)
                    << "\n";
}

}  // namespace

int runCheck(const Port& port, const Invocation& invocation, const std::optional<StatusDelay>& status,
             const Console& console)
{
    std::array<bool, 3> passed{};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i].action(port.base);
        passed[i] = bool(DCD(port.base)) == steps[i].readsHigh;
        console.out << steps[i].what << (passed[i] ? "ok" : "FAIL") << "\n";
    }
    console.out << "clock line (RTS):                        not read back on this interface, not tested\n"
                << "card present (DSR):                      not wired on this interface, not counted\n";
    printTiming(status, invocation.delay, console);
    if (port.statusWaitNs)
        console.out << caption("configured status wait:") << milliseconds(double(*port.statusWaitNs))
                    << ", in place of the measured one\n";
    const std::string notFollowed = notFollowing(port, status);
    const char* fault = notFollowed.empty() ? verdict(passed) : notFollowed.c_str();
    const bool readsLow = notFollowed.empty() ? !passed[0] || !passed[2] : status->readsLow;
    if (readsLow && (BERIB(port.base) & dsrAsserted))
        fault = noInterfaceAfterAll;
    if (fault) {
        console.err << "serbus: " << comports::printable(port.device) << ": " << fault << "\n";
        return exit_code::busSaidNo;
    }
    console.err << "serbus: " << comports::printable(port.device)
                << ": the interface answers: the data line follows DTR\n";
    return exit_code::done;
}

}  // namespace cli
