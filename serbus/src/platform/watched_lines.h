#pragma once
// A port whose status is watched (status_watch.h): a real tty or a model of
// a USB-serial adapter.  The bus's line changes and status reads go through
// the watch, which waits each read out; the first access that fails ends
// the operation: from then on the port moves no line and waits nothing
// until the stop after the failure.  A port that a measurement found and a
// later one does not (its status stopped following) fails every access
// with EAGAIN rather than read as an empty bus.  Below it a port gives the
// raw lines (status_delay.h), whether it is there, and the status byte of
// its latest read.
//
// What the watch learns is kept per adapter in the user's state folder
// (profile_store.h), under the name the port gives of its adapter; at the
// first opening a kept profile of a cached adapter is checked with a few
// toggles in place of the whole measurement, and the profile is written
// again whenever the watch learns more.

#include <optional>
#include <string>
#include <tuple>

#include "adapter_identity.h"
#include "platform/line_access.h"
#include "profile_store.h"
#include "status_watch.h"

namespace serbus {

class WatchedLines : public LineAccess, protected comports::RawLines {
public:
    // configuredWaitNs, where the configuration gives one, is the status
    // wait's floor.
    explicit WatchedLines(std::optional<std::int64_t> configuredWaitNs) : configuredWaitNs_(configuredWaitNs) {}

    void setControl(ModemControl bit, bool set) override;
    std::uint8_t readStatus() override;
    void wait(std::uint32_t counts) override;
    void endOperation() override;
    int failure() const override { return failure_; }
    void clearFailure() override
    {
        failure_ = 0;
        watch_.endingAfterFailure();
    }
    const comports::StatusWatch* statusWatch() const override { return &watch_; }

protected:
    // True when the port is open, opening it first where it may; false
    // reads as an empty bus.
    virtual bool open() = 0;
    // The modem-status byte of the latest raw read.
    virtual std::uint8_t lastStatus() const = 0;
    virtual void busWait(std::uint32_t counts) = 0;
    // What the port's driver tells before it is measured.
    virtual comports::PortKnowledge knowledge() { return {}; }
    // The adapter a profile is kept under; none (an empty name) keeps
    // nothing.
    virtual comports::AdapterIdentity identity() { return {}; }

    // The measurement at the opening, and again at an operation's start
    // where it is due; its failure is the operation's.
    void measure();
    void beginAccesses(bool isOpen);
    // An open the port refused before it was made (another program holds
    // its lock): the operation fails with error, the bus empty.
    void openRefused(int error) { failure_ = error; }

private:
    // True where the bus may be driven; false for an empty bus, or with the
    // failure set where the port stopped following.
    bool reachable();
    void openWithProfile(const comports::PortKnowledge& known);
    comports::Keeping keepWhatIsLearned();
    std::tuple<int, int, int> signature() const;

    std::optional<std::int64_t> configuredWaitNs_;
    comports::StatusWatch watch_;
    int failure_ = 0;
    // The profile: whom and where it is kept, and what was last kept.
    comports::AdapterIdentity identity_;
    std::string folder_;
    std::int64_t reportIntervalNs_ = 0;
    int verifiedRuns_ = 0;
    std::tuple<int, int, int> kept_{};
};

}  // namespace serbus
