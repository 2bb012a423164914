#pragma once
// The simulated site behind a model of a USB-serial adapter (sim_adapter.h
// has its settings): each line change and each status read takes its time,
// the chip sees the lines late, and the status read answers from a cache
// refreshed every period at its phase, or never changes at all.
//
// It reaches the port as a tty does: the opening measures the status delay
// and each status read waits until it can reflect the last line change, by
// the same code (status_delay.h).  A real-time model runs on the monotonic
// clock and spends each change, read and pause in real time, so that an
// operator sees the adapter's speed; a virtual one runs on a clock of its
// own that only they advance (and the bus waits), so that tests of slow
// adapters run fast and exact.

#include <deque>
#include <optional>
#include <string>
#include <utility>

#include "platform/line_access.h"
#include "sim/site.h"
#include "sim_adapter.h"
#include "status_delay.h"

namespace serbus::sim {

enum class ModelTime { real, virtualOnly };

class AdapterLines : public LineAccess, private comports::RawLines {
public:
    // fixedStatusWaitNs, where the configuration gives one, replaces the
    // measured wait, as on a tty.
    AdapterLines(const comports::AdapterModel& model, ModelTime time, const std::string& tracePath = {},
                 std::optional<std::int64_t> fixedStatusWaitNs = {});

    void setControl(ModemControl bit, bool set) override;
    std::uint8_t readStatus() override;
    void wait(std::uint32_t counts) override;
    void beginOperation() override;

    Site& site() { return site_; }
    // What the opening measured.
    const comports::StatusDelay& statusDelay() const { return timing_.delay(); }
    // The wait it makes of it, or the configured one.
    std::int64_t statusWaitNs() const { return timing_.waitNs(); }
    // The model's clock.
    std::int64_t modelNs() const;

private:
    void open();
    void spend(std::int64_t ns);
    void change(ModemControl bit, bool set);
    std::uint8_t reportedStatus();
    void noteLines(std::uint8_t status);
    std::uint8_t statusAt(std::int64_t ns) const;

    std::optional<Levels> read() override;
    bool set(comports::ModemLine line, bool asserted) override;
    std::int64_t nowNs() override { return modelNs(); }
    void pause(std::int64_t ns) override { spend(ns); }

    comports::AdapterModel model_;
    ModelTime time_;
    Site site_;
    std::optional<std::int64_t> fixedStatusWaitNs_;
    comports::StatusTiming timing_;
    bool opened_ = false;
    bool dtr_ = false;
    bool rts_ = false;
    std::int64_t startNs_;
    std::int64_t virtualNs_ = 0;
    std::uint8_t firstStatus_;
    // The status the chip saw, from each time it changed; older entries
    // than one refresh period and the latency are dropped.
    std::deque<std::pair<std::int64_t, std::uint8_t>> history_;
};

}  // namespace serbus::sim
