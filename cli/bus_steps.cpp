#include "bus_steps.h"

#include "com_ports.h"
#include "printable.h"
#include "serbus.h"
#include "sim_adapter.h"
#include "tty_driver.h"

namespace cli {

namespace {

// The library's port as the measurement reaches it.  The library drives no
// line between calls, and the simulated site starts with both released.
class LibraryLines final : public comports::RawLines {
public:
    explicit LibraryLines(std::uint16_t base) : base_(base) {}

    // The interface inverts every line: DCD asserted is the data line low.
    std::optional<Levels> read() override { return Levels{dtr_, rts_, DCD(base_) == 0}; }
    bool set(comports::ModemLine line, bool asserted) override
    {
        const std::uint8_t level = asserted ? 0 : 1;
        if (line == comports::ModemLine::dtr) {
            SDA(base_, level);
            dtr_ = asserted;
        } else {
            SCL(base_, level);
            rts_ = asserted;
        }
        return true;
    }
    std::int64_t nowNs() override { return comports::monotonicNs(); }
    void pause(std::int64_t ns) override { comports::pauseNs(ns); }

private:
    std::uint16_t base_;
    bool dtr_ = false;
    bool rts_ = false;
};

// The simulated adapter's status read as its word gives it.
comports::StatusReport simulatedReport(const std::string& device)
{
    const auto model = comports::simAdapterModel(device);
    return model && (model->refreshNs > 0 || model->neverChanges) ? comports::StatusReport::cached
                                                                  : comports::StatusReport::live;
}

}  // namespace

std::optional<comports::StatusDelay> measureStatusDelay(const Port& port, const PortClaim& claim)
{
    if (claim.descriptor() >= 0)
        return comports::measureTtyStatusDelay(claim.descriptor());
    if (port.device == comports::simDevice)
        return std::nullopt;
    LibraryLines lines(port.base);
    comports::StatusDelay status = comports::measureStatusDelay(lines);
    if (status.kind == comports::StatusDelay::Kind::cached)
        status.waitNs = status.longestNs;
    return status;
}

std::string notFollowing(const Port& port, const std::optional<comports::StatusDelay>& status)
{
    if (!status || status->kind != comports::StatusDelay::Kind::neverFollows)
        return {};
    if (status->readsLow)
        return "a chip holds the data line low (try serbus recover), or DCD is miswired";
    const std::string noInterface = "the data line does not follow: no interface on this port, the interface has no "
                                    "power (it takes +5 V from the unit), or DTR/DCD are not wired";
    std::string adapter;
    comports::StatusReport report = comports::StatusReport::unknown;
    if (comports::isSimDevice(port.device)) {
        report = simulatedReport(port.device);
        adapter = "the simulated adapter";
    } else {
        const comports::TtyDriver driver = comports::ttyDriver(port.device);
        report = comports::statusReportOf(driver);
        adapter = driver.driver.empty() ? "its driver is not known"
                                        : "driver " + driver.driver + ", whose status read is "
                                              + comports::statusReportName(report);
    }
    if (report == comports::StatusReport::live)
        return noInterface;
    return noInterface + "; or the adapter never reports its status (" + adapter + ")";
}

bool busReady(const Port& port, std::uint16_t delay, bool dataLineMustBeHigh, bool mayNotFollow,
              const std::optional<comports::StatusDelay>& status, const Console& console)
{
    const std::string reason = notFollowing(port, status);
    if (!mayNotFollow && !reason.empty() && !status->readsLow) {
        console.err << "serbus: " << comports::printable(port.device) << ": " << reason << "\n";
        return false;
    }
    HITROST(delay);
    INIT(port.base);
    WAIT(delay);
    if (dataLineMustBeHigh && !DCD(port.base)) {
        console.err << "serbus: the data line is held low (try serbus recover)\n";
        return false;
    }
    return true;
}

void waitMilliseconds(int milliseconds)
{
    constexpr std::uint16_t halfMillisecond = 50000;
    for (int i = 0; i < 2 * milliseconds; ++i)
        WAIT(halfMillisecond);
}

}  // namespace cli
