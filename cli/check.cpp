// The interface's self-test: the data line must follow DTR, as DCD reads it
// back.  The clock has no read-back and the card-present input is not wired,
// so neither can be tested.  Then the port's own speed, from the library's
// measurement at its opening: one line change, one status read, how late
// the status shows a change, the wait the bus makes of it and why, and what
// that makes of the bus.
#include <array>
#include <cstdio>
#include <string>

#include "bus_steps.h"
#include "commands.h"
#include "host.h"
#include "printable.h"
#include "serbus.h"
#include "sim_adapter.h"
#include "wording.h"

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

std::string statusDelay(const StatusDelay& status, bool asKept)
{
    const std::string toggles = std::to_string(status.toggles) + " toggles";
    const std::string lost = status.lost == 0 ? ""
                             : status.lost == 1
                                 ? ", and the report of one more never came"
                                 : ", and the reports of " + std::to_string(status.lost) + " more never came";
    switch (status.kind) {
    case StatusDelay::Kind::live: return "live: the first read after each of " + toggles + " showed it";
    case StatusDelay::Kind::cached:
        if (asKept)
            return "cached, as kept: within " + milliseconds(static_cast<double>(status.longestNs)) + ", which "
                   + toggles + " checked" + lost;
        return "cached: the status showed each of " + toggles + " within "
               + milliseconds(static_cast<double>(status.longestNs)) + lost
               + (comports::readIsCheap(status.statusReadNs, status.lineChangeNs)
                      ? " (a status read costs less than a tenth of a line change: the adapter's cache answers it)"
                      : "");
    case StatusDelay::Kind::tooSlow:
        return "too slow: the status showed a toggle only after "
               + milliseconds(static_cast<double>(status.followedAfterNs));
    case StatusDelay::Kind::neverFollows:
        return std::string("never follows: DCD reads the data line ") + (status.readsLow ? "low" : "high")
               + " all through";
    case StatusDelay::Kind::noAnswer:
        return "not measured: a request failed (" + comports::errorText(status.error) + ")";
    }
    return {};
}

// The wait the bus makes before each status read after a line change, and
// where its length comes from.
std::string statusWait(const comports::PortReport& report)
{
    using From = comports::StatusWaitInForce::From;
    const std::string wait = milliseconds(static_cast<double>(report.wait.ns)) + " after each line change";
    switch (report.wait.from) {
    case From::none: return "none: the bus is not driven on this port";
    case From::measured:
        return report.wait.ns == 0 ? "none: the status is read at once" : wait + ": the longest delay and half again";
    case From::configured: return wait + ": the configured wait, longer than the measured one";
    case From::reportInterval: return wait + ": the adapter's report interval, longer than the measured wait";
    case From::unmeasured: return wait + ", until the port is measured with the data line let go";
    case From::seen:
        return wait + ": raised by a report seen " + milliseconds(static_cast<double>(report.latestLateNs))
               + " after its line change";
    }
    return {};
}

// A byte written: 28 line changes, 26 bus waits, and the acknowledge's
// status read with its wait; a probe of the scan adds START and STOP.
std::string onTheBus(const comports::PortReport& report, std::uint16_t delay)
{
    const double change = static_cast<double>(report.delay.lineChangeNs);
    const double read = static_cast<double>(report.delay.statusReadNs + report.wait.ns);
    const double busWait = (delay == 0 ? 65536.0 : delay) * 10.0;
    const double byte = 28 * change + read + 26 * busWait;
    const double probe = byte + 4 * change + 4 * busWait;
    char scan[32];
    std::snprintf(scan, sizeof scan, "%.1f s", scannedAddresses * probe / 1e9);
    return "about " + milliseconds(byte) + " a byte, about " + scan + " for detect's scan";
}

// Which answers serbus asks again, and why.
std::string confirmations(const comports::PortReport& report)
{
    if (report.inDoubt()) {
        const auto reports = [](int n, const char* what) {
            return n == 0 ? std::string() : counted(static_cast<unsigned long>(n), "report") + " " + what;
        };
        const std::string late = reports(report.lateSeen, "late");
        const std::string lost = reports(report.lostSeen, "lost");
        return "every answer of the site's chips, asked again until two agree: the status has shown " + late
               + (late.empty() || lost.empty() ? "" : " and ") + lost;
    }
    if (report.delay.kind == StatusDelay::Kind::live)
        return "as read: the status is live";
    return "get, set and transfer, and each address detect finds, asked again until two agree (a cached "
           "status); every answer once a report comes late or is lost";
}

// What became of the adapter's kept profile.
std::string keptProfile(const Port& port, const comports::PortReport& report)
{
    using Use = comports::ProfileAtOpening::Use;
    const comports::ProfileAtOpening& profile = report.profile;
    const std::string path = comports::printable(profile.path);
    switch (profile.use) {
    case Use::none:
        if (comports::isSimDevice(port.device) && comports::simAdapterName(port.device).empty())
            return "none: a simulated adapter is kept only under a name= of its own";
        if (!comports::followsInTime(report.delay))
            return "none: a port whose status does not follow keeps nothing, so it is measured at every opening";
        return !profile.warning.empty()
                   ? "none: it could not be kept, so the port is measured at every opening"
                   : "none: the state folder is missing or cannot be written, so the port is measured at every "
                     "opening";
    case Use::measured: return "measured, and kept in " + path;
    case Use::verified: return "kept in " + path + ", and it held";
    case Use::measuredAnew: return "the one kept in " + path + " did not hold: measured anew, and kept";
    }
    return {};
}

// The port's timing lines, as the library measured the port and waits on
// it: nothing measured on the ideal port.
void printTiming(const Port& port, const std::optional<comports::PortReport>& report, std::uint16_t delay,
                 const Console& console)
{
    if (!report) {
        console.out << caption("status delay:") << "none: the simulated site's ideal port, not measured\n";
        return;
    }
    const StatusDelay& status = report->delay;
    console.out << caption("adapter's profile:") << keptProfile(port, *report) << "\n"
                << caption("one line change (median):") << milliseconds(double(status.lineChangeNs)) << "\n"
                << caption("one status read (median):") << milliseconds(double(status.statusReadNs)) << "\n"
                << caption("status delay:")
                << statusDelay(status, report->profile.use == comports::ProfileAtOpening::Use::verified) << "\n"
                << caption("status wait:") << statusWait(*report) << "\n";
    if (report->reachable)
        console.out << caption("on the bus, at --delay " + std::to_string(delay) + ":") << onTheBus(*report, delay)
                    << "\n"
                    << caption("answers confirmed:") << confirmations(*report) << "\n";
}

}  // namespace

int runCheck(const Port& port, const Invocation& invocation, const std::optional<comports::PortReport>& report,
             const Console& console)
{
    std::array<bool, 3> passed{};
    // Where the status does not follow, the steps would read an empty bus.
    const bool driven = !report || report->reachable;
    for (std::size_t i = 0; i < steps.size() && !driven; ++i)
        console.out << steps[i].what << "not read: the status does not follow\n";
    for (std::size_t i = 0; i < steps.size() && driven; ++i) {
        bool readsHigh = false;
        if (const int error = lineFailure([&] {
                steps[i].action(port.base);
                readsHigh = DCD(port.base) == 1;
            }))
            return portFailed(port, error, console.err);
        passed[i] = readsHigh == steps[i].readsHigh;
        console.out << steps[i].what << (passed[i] ? "ok" : "FAIL") << "\n";
    }
    console.out << "clock line (RTS):                        not read back on this interface, not tested\n"
                << "card present (DSR):                      not wired on this interface, not counted\n";
    printTiming(port, report, invocation.delay, console);
    if (port.statusWaitNs)
        console.out << caption("configured status wait:") << milliseconds(double(*port.statusWaitNs))
                    << ", the least the bus waits\n";
    const std::string notFollowed = notFollowing(port, report);
    const char* fault = notFollowed.empty() ? verdict(passed) : notFollowed.c_str();
    const bool readsLow = notFollowed.empty() ? !passed[0] || !passed[2] : report->delay.readsLow;
    std::uint8_t status = 0;
    if (readsLow)
        if (const int error = lineFailure([&] { status = BERIB(port.base); }))
            return portFailed(port, error, console.err);
    if (status & dsrAsserted)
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
