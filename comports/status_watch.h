#pragma once
// A port's status wait from its opening on, and the bus's accesses made
// through it: each status read that follows a line change first waits until
// the status can show the change.
//
// The wait is the measured one (status_delay.h) with a margin, and never
// shorter than the adapter's report interval (sysfs) or a wait the
// configuration gives, which is a floor.  On a cached port, whose reads cost
// microseconds, the watch keeps timing the status while the port is used:
// it reads the status after each line change and during each wait, and
// every report it sees arrive is a sample of the delay; one that comes
// later than the margin allows raises the wait.
//
// The bus has moments where the watch knows the truth.  While DTR holds the
// data line low the line is low, whatever a chip does: a read made there,
// the wait after the change that pulled it gone by, that shows it high
// proves the status stale.  The watch then reads again, moving no line,
// until the status shows it: a report that comes is a late one and the wait
// grows by half (at least enough to cover it), one that does not come is
// lost; either way the access fails with EAGAIN, so that nothing the stale
// status decided becomes an answer.  (A read that is itself the answer, a
// status read while DTR holds the line, is repeated until it shows it low,
// up to the longest wait.)  Between the fall of an acknowledge's clock and
// the pull of the data line after it no chip drives the line, and after a
// stop, both lines released, neither does: the line must read high.  On a
// port that has shown a late or a lost report (one in doubt) the watch
// waits there for the status to show it, and a status that shows it late
// or not at all fails the access with EAGAIN.  (A port not in doubt pays
// no wait for either.)

#include <cstdint>
#include <optional>
#include <string>

#include "status_delay.h"

namespace comports {

// The wait is this many times the longest delay measured or seen.
inline constexpr std::int64_t waitMarginPercent = 150;

// The wait of a port whose opening found the data line held low, until a
// measurement concludes: longer than any adapter's refresh (1 to 16 ms) and
// latency, so that recover reads the line right on any adapter.
inline constexpr std::int64_t unmeasuredWaitNs = 25'000'000;

// Tries of an inconclusive measurement lie at least this far apart.
inline constexpr std::int64_t measureAgainAfterNs = 3'000'000'000;

// What a port's wait is, and where its length comes from.
struct StatusWaitInForce {
    enum class From { none, measured, configured, reportInterval, unmeasured, seen };
    std::int64_t ns = 0;
    From from = From::none;
};

// What the watch has learned of a port, to be kept between runs
// (adapter_profile.h) and checked at a later opening.
struct PortLearned {
    StatusDelay delay;  // its kind, line change, status read, longest delay
    StatusWaitInForce wait;
    std::int64_t tailNs = 0;  // the longest delay of a late report seen
    int lateSeen = 0;
    int lostSeen = 0;
};

// A kept profile is checked with this many toggles; a check that sees a
// delay more than this many times the kept wait, or a line change this
// many times slower or faster, finds another adapter.
inline constexpr int verifyingToggles = 4;
inline constexpr int anotherAdapterRatio = 2;

// What became of the port's kept profile at its opening.
struct ProfileAtOpening {
    enum class Use {
        none,         // nothing is kept for this port (no name, no state folder)
        measured,     // none was kept: measured, and kept
        verified,     // the kept one held, checked with a few toggles
        measuredAnew  // the kept one did not hold: measured anew, and kept
    };
    Use use = Use::none;
    std::string path;     // where it is kept
    std::string warning;  // a kept file that was no sound profile, ignored
};

class StatusWatch {
public:
    // At the port's opening, and again when measureAgainDue; configuredNs
    // is a floor the configuration gives.
    void measure(RawLines& lines, const PortKnowledge& known, std::optional<std::int64_t> configuredNs);
    // At the opening, in place of the measurement, where a profile of a
    // cached adapter is kept: a few toggles against it.  True when they
    // agree with it: the watch then stands as kept, its wait lengthened
    // where a toggle came later than kept, and never shorter than what the
    // toggles found.  False: another adapter, to be measured anew.
    bool verify(RawLines& lines, const PortKnowledge& known, std::optional<std::int64_t> configuredNs,
                const PortLearned& kept);
    PortLearned learned() const;
    void setProfile(ProfileAtOpening profile) { profile_ = std::move(profile); }
    const ProfileAtOpening& profile() const { return profile_; }
    const StatusDelay& delay() const { return delay_; }
    // The wait in force: the adapter's own, or the configured floor above it.
    StatusWaitInForce wait() const;
    // False where the bus cannot be driven: the status never followed
    // reading high, or only too late, and no wait is configured; or the
    // measurement failed.  The port is then an empty bus.
    bool reachable() const;
    // The last measurement did not conclude (the interface may be powered
    // later, a request may have failed) and the last try was a while ago.
    bool measureAgainDue(RawLines& lines) const;

    // The bus's own accesses: 0, the errno of the call that failed, or
    // EAGAIN for a status proved stale.
    int change(RawLines& lines, ModemLine line, bool asserted);
    int read(RawLines& lines, RawLines::Levels& levels);
    // At the end of each operation: the check of a stop it made, on a port
    // in doubt; 0 or EAGAIN.
    int endOperation(RawLines& lines);
    // At the start of each operation: the checks on, none pending.
    void beginOperation()
    {
        checking_ = true;
        stopAtNs_.reset();
    }
    // The checks off for the stop that ends a transfer after a failure:
    // that stop must be made whatever the status shows.
    void endingAfterFailure() { checking_ = false; }
    // A measurement found the port and a later one did not: every access
    // then fails, rather than the bus reading empty.
    bool lostSinceReachable() const { return wasReachable_ && !reachable(); }

    // Measurements made; times the wait was raised by a report seen late,
    // and the latest such report's delay.
    int measurements() const { return measurements_; }
    int raises() const { return raises_; }
    std::int64_t latestLateNs() const { return latestLateNs_; }
    // Reports seen late (beyond the wait) or lost, by the measurements and
    // while the port was used: from the first on, the port is in doubt, and
    // an answer that only a chip drives wants confirming.
    int lateSeen() const { return lateSeen_; }
    int lostSeen() const { return lostSeen_; }
    bool inDoubt() const { return lateSeen_ + lostSeen_ > 0; }

private:
    bool watching() const;
    void note(ModemLine line, bool asserted, std::int64_t start);
    void linesAsMeasured();
    int acknowledgeLetGo(RawLines& lines);
    int letGoShown(RawLines& lines, std::int64_t causeNs, std::int64_t atNs);
    void seen(const RawLines::Levels& levels, std::int64_t atNs);
    void seenInWait(const RawLines::Levels& levels, std::int64_t atNs);
    void sample(std::int64_t delayNs);
    void grow(std::int64_t delayNs);
    int readHeldLow(RawLines& lines, RawLines::Levels& levels);
    int heldLowShown(RawLines& lines, const RawLines::Levels& levels);
    std::int64_t catchUpNs() const;
    int stale(int caughtUp);
    int catchUp(RawLines& lines, bool dcd, std::int64_t untilNs, std::int64_t causeNs, bool late);
    std::int64_t pollGap() const;

    StatusDelay delay_;
    StatusWaitInForce wait_;  // the adapter's own: what the measurement and its reports ask for
    std::optional<std::int64_t> configuredNs_;
    std::int64_t measuredAtNs_ = 0;
    bool concluded_ = false;  // a measurement has found the delay

    // The start of the last line change, of the change a status read waits
    // on, and the end of the last.
    std::int64_t lastStartNs_ = 0;
    std::int64_t causeStartNs_ = 0;
    std::int64_t changedAtNs_ = 0;
    bool dtr_ = false;  // asserted by a change of the bus's own
    bool rts_ = false;
    std::int64_t dtrChangedNs_ = 0;
    // The start and the end of the change that pulled the line low, while
    // DTR holds it; of a stop's release, until its check.
    std::int64_t heldLowFromNs_ = 0;
    std::optional<std::int64_t> heldLowSinceNs_;
    std::int64_t stopFromNs_ = 0;
    std::optional<std::int64_t> stopAtNs_;
    // DTR last let go while the clock was low, and the clock falls since.
    bool releasedWithClockLow_ = false;
    int fallsSinceRelease_ = 0;
    std::optional<bool> dcdSeen_;        // the status at the latest read
    std::int64_t seenAtNs_ = 0;          // and when that read ended
    std::optional<std::int64_t> pullLowNs_;  // DTR asserted while DCD read clear: since when
    int measurements_ = 0;
    int raises_ = 0;
    std::int64_t latestLateNs_ = 0;
    int lateSeen_ = 0;
    int lostSeen_ = 0;
    std::int64_t tailNs_ = 0;
    bool wasReachable_ = false;
    ProfileAtOpening profile_;
    bool checking_ = true;
};

}  // namespace comports
