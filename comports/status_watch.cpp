#include "status_watch.h"

#include <algorithm>
#include <cerrno>

namespace comports {

namespace {

// A cached port is watched where a status read costs no more than this (a
// driver answering from its cache takes microseconds); a slower read would
// make every look at the status as dear as a line change.
constexpr std::int64_t cheapReadNs = 100'000;
// The reads during a wait: this many over the wait, no closer together
// than the floor, so that the pause between them sleeps.
constexpr std::int64_t pollsPerWait = 16;
constexpr std::int64_t pollFloorNs = 200'000;

std::int64_t withMargin(std::int64_t ns)
{
    return std::min(ns * waitMarginPercent / 100, longestStatusWaitNs);
}

// The wait the measurement alone gives, or nothing where it found none.
std::optional<StatusWaitInForce> measuredWait(const StatusDelay& delay, const PortKnowledge& known)
{
    using From = StatusWaitInForce::From;
    switch (delay.kind) {
    case StatusDelay::Kind::live: return StatusWaitInForce{0, From::measured};
    case StatusDelay::Kind::cached:
        if (known.reportIntervalNs > withMargin(delay.longestNs))
            return StatusWaitInForce{known.reportIntervalNs, From::reportInterval};
        return StatusWaitInForce{withMargin(delay.longestNs), From::measured};
    default: return std::nullopt;
    }
}

}  // namespace

void StatusWatch::measure(RawLines& lines, const PortKnowledge& known, std::optional<std::int64_t> configuredNs)
{
    using From = StatusWaitInForce::From;
    delay_ = measureStatusDelay(lines, known);
    ++measurements_;
    lostSeen_ += delay_.lost;
    measuredAtNs_ = lines.nowNs();
    configuredNs_ = configuredNs;
    // An inconclusive measurement keeps the wait of the last one that was
    // not; a line held low from the start takes the unmeasured wait.
    if (const auto measured = measuredWait(delay_, known))
        wait_ = *measured;
    else if (!concluded_)
        wait_ = delay_.kind == StatusDelay::Kind::neverFollows && delay_.readsLow
                    ? StatusWaitInForce{unmeasuredWaitNs, From::unmeasured}
                    : StatusWaitInForce{};
    concluded_ = concluded_ || followsInTime(delay_);
    wasReachable_ = wasReachable_ || reachable();
    linesAsMeasured();
}

bool StatusWatch::verify(RawLines& lines, const PortKnowledge& known, std::optional<std::int64_t> configuredNs,
                         const PortLearned& kept)
{
    const StatusDelay seen = measureStatusDelay(lines, known, verifyingToggles);
    ++measurements_;
    measuredAtNs_ = lines.nowNs();
    const auto near = [](std::int64_t a, std::int64_t b) {
        constexpr std::int64_t slackNs = 100'000;
        return a <= anotherAdapterRatio * b + slackNs && b <= anotherAdapterRatio * a + slackNs;
    };
    if (seen.kind != StatusDelay::Kind::cached || kept.delay.kind != StatusDelay::Kind::cached
        || seen.longestNs > anotherAdapterRatio * kept.wait.ns || !near(seen.lineChangeNs, kept.delay.lineChangeNs))
        return false;
    configuredNs_ = configuredNs;
    delay_ = kept.delay;
    delay_.toggles = seen.toggles;
    delay_.lost = seen.lost;
    wait_ = kept.wait;
    lateSeen_ = kept.lateSeen;
    lostSeen_ = kept.lostSeen + seen.lost;
    tailNs_ = kept.tailNs;
    // A toggle later than any kept is a late report: the kept wait grows.
    if (seen.longestNs > kept.delay.longestNs) {
        delay_.longestNs = seen.longestNs;
        ++lateSeen_;
        tailNs_ = std::max(tailNs_, seen.longestNs);
    }
    // Never shorter than what the toggles found, nor than what the kept
    // delays themselves ask for (whatever wait the file says).
    for (const StatusDelay& delay : {seen, delay_})
        if (const auto found = measuredWait(delay, known); found && found->ns > wait_.ns)
            wait_ = *found;
    if (withMargin(tailNs_) > wait_.ns)
        wait_ = {withMargin(tailNs_), StatusWaitInForce::From::seen};
    concluded_ = wasReachable_ = true;
    linesAsMeasured();
    return true;
}

// A configured floor is the configuration's, not the adapter's: it applies
// where the wait is used, and what is learned is the adapter's own.
StatusWaitInForce StatusWatch::wait() const
{
    if (configuredNs_ && (*configuredNs_ >= wait_.ns || wait_.from == StatusWaitInForce::From::none))
        return {*configuredNs_, StatusWaitInForce::From::configured};
    return wait_;
}

PortLearned StatusWatch::learned() const
{
    return {delay_, wait_, tailNs_, lateSeen_, lostSeen_};
}

// The measurement left the lines as they were by changes of its own.
void StatusWatch::linesAsMeasured()
{
    lastStartNs_ = causeStartNs_ = changedAtNs_ = measuredAtNs_;
    dtr_ = rts_ = false;
    releasedWithClockLow_ = false;
    dcdSeen_.reset();
    pullLowNs_.reset();
    heldLowSinceNs_.reset();
    stopAtNs_.reset();
}

bool StatusWatch::reachable() const
{
    using Kind = StatusDelay::Kind;
    switch (delay_.kind) {
    case Kind::live:
    case Kind::cached: return true;
    case Kind::neverFollows: return delay_.readsLow || configuredNs_.has_value();
    case Kind::tooSlow: return configuredNs_.has_value();
    case Kind::noAnswer: return false;
    }
    return false;
}

bool StatusWatch::measureAgainDue(RawLines& lines) const
{
    if (followsInTime(delay_))
        return false;
    if (delay_.kind == StatusDelay::Kind::noAnswer)
        return true;
    // A wait the operator configured is used as it is, without toggles
    // between the operations.
    if (reachable() && configuredNs_)
        return false;
    return lines.nowNs() - measuredAtNs_ >= measureAgainAfterNs;
}

int StatusWatch::change(RawLines& lines, ModemLine line, bool asserted)
{
    if (line == ModemLine::dtr && asserted && !dtr_)
        if (const int error = acknowledgeLetGo(lines))
            return error;
    const std::int64_t start = lines.nowNs();
    const int error = lines.set(line, asserted);
    changedAtNs_ = lines.nowNs();
    // What a status read waits on: a data line change itself, or, after a
    // clock edge, the change before it (a chip moves its bit at the fall).
    causeStartNs_ = line == ModemLine::dtr ? start : lastStartNs_;
    lastStartNs_ = start;
    if (error)
        return error;
    note(line, asserted, start);
    if (!watching())
        return 0;
    RawLines::Levels levels;
    if (const int readError = lines.read(levels))
        return readError;
    seen(levels, lines.nowNs());
    return heldLowShown(lines, levels);
}

// What the bus's moments of truth need of a change that went through.
void StatusWatch::note(ModemLine line, bool asserted, std::int64_t start)
{
    if (line == ModemLine::rts) {
        if (asserted && !rts_ && !dtr_)
            ++fallsSinceRelease_;
        rts_ = asserted;
        return;
    }
    if (asserted && !dtr_) {
        heldLowFromNs_ = start;
        heldLowSinceNs_ = changedAtNs_;
    }
    if (!asserted && dtr_) {
        heldLowSinceNs_.reset();
        fallsSinceRelease_ = 0;
        releasedWithClockLow_ = rts_;
        // The data line let go while the clock is high: a stop.
        if (!rts_) {
            stopFromNs_ = start;
            stopAtNs_ = changedAtNs_;
        }
    }
    dtr_ = asserted;
    dtrChangedNs_ = start;
    pullLowNs_.reset();
    if (asserted && dcdSeen_ == false)
        pullLowNs_ = start;
}

// An acknowledge ends so: the data line let go while the clock is low, one
// clock pulse, then the line pulled low again.  Between that pulse's fall
// and the pull no chip drives the line (a receiving chip lets go of its
// acknowledge at the fall; a chip that did not acknowledge never held it),
// so on a port in doubt the status must show it high before the pull: this
// is where a report lost at the acknowledge shows, and a status stuck low.
// It costs a wait only where a chip acknowledged (its release is reported
// after the fall).  (After a read
// address's acknowledge the chip sends at once; that pulse follows a data
// line already let go for the address's last bit, so it is not counted.)
int StatusWatch::acknowledgeLetGo(RawLines& lines)
{
    if (!checking_ || !releasedWithClockLow_ || fallsSinceRelease_ != 1 || !rts_ || !watching() || !inDoubt())
        return 0;
    return letGoShown(lines, lastStartNs_, changedAtNs_);
}

// The data line let go by every driver since the change that ended at
// atNs: the status must show it high within the wait, or it is stale.
int StatusWatch::letGoShown(RawLines& lines, std::int64_t causeNs, std::int64_t atNs)
{
    if (dcdSeen_ == false && seenAtNs_ >= atNs)
        return 0;  // shown high already
    if (const int inTime = catchUp(lines, false, atNs + wait().ns, causeNs, false); inTime != EAGAIN)
        return inTime;
    return stale(catchUp(lines, false, atNs + catchUpNs(), causeNs, true));
}

int StatusWatch::read(RawLines& lines, RawLines::Levels& levels)
{
    const std::int64_t readyAt = changedAtNs_ + wait().ns;
    if (watching()) {
        while (lines.nowNs() + pollGap() < readyAt) {
            lines.pause(pollGap());
            if (const int error = lines.read(levels))
                return error;
            seenInWait(levels, lines.nowNs());
        }
    }
    const std::int64_t left = readyAt - lines.nowNs();
    if (left > 0)
        lines.pause(left);
    if (const int error = lines.read(levels))
        return error;
    if (watching())
        seenInWait(levels, lines.nowNs());
    // DTR holds the data line low, so a status that waits must show it low.
    return dtr_ && !levels.dcd && wait().ns > 0 ? readHeldLow(lines, levels) : 0;
}

int StatusWatch::endOperation(RawLines& lines)
{
    if (!stopAtNs_)
        return 0;
    const std::int64_t stopAt = *stopAtNs_;
    stopAtNs_.reset();
    if (!checking_ || !watching() || !inDoubt())
        return 0;
    return letGoShown(lines, stopFromNs_, stopAt);
}

bool StatusWatch::watching() const
{
    return (delay_.kind == StatusDelay::Kind::cached || (reachable() && configuredNs_))
           && delay_.statusReadNs <= cheapReadNs && wait().ns > 0;
}

std::int64_t StatusWatch::pollGap() const
{
    return std::max(wait().ns / pollsPerWait, pollFloorNs);
}

// A status read outside a wait: a report of DTR's pull-low, seen while it
// still holds, is a sample of the delay.  A report seen arriving came after
// the read before, which showed the line as it was: the delay is at least
// that long.
void StatusWatch::seen(const RawLines::Levels& levels, std::int64_t atNs)
{
    if (pullLowNs_ && levels.dcd) {
        sample(seenAtNs_ - *pullLowNs_);
        pullLowNs_.reset();
    }
    dcdSeen_ = levels.dcd;
    seenAtNs_ = atNs;
}

// A status read during a wait: a report seen arriving is a sample of the
// delay since the change before the clock rose.
void StatusWatch::seenInWait(const RawLines::Levels& levels, std::int64_t atNs)
{
    if (dcdSeen_ && levels.dcd != *dcdSeen_ && !pullLowNs_)
        sample(seenAtNs_ - causeStartNs_);
    seen(levels, atNs);
}

// A report that came in time but eroded the margin: the wait grows to
// cover it with the margin, and the port is in doubt.
void StatusWatch::sample(std::int64_t delayNs)
{
    if (withMargin(delayNs) <= wait().ns)
        return;
    wait_ = {withMargin(delayNs), StatusWaitInForce::From::seen};
    ++raises_;
    ++lateSeen_;
    latestLateNs_ = delayNs;
    tailNs_ = std::max(tailNs_, delayNs);
}

// A report that came after the wait: the wait grows by half, and at least
// to cover it with the margin.
void StatusWatch::grow(std::int64_t delayNs)
{
    ++lateSeen_;
    ++raises_;
    latestLateNs_ = delayNs;
    tailNs_ = std::max(tailNs_, delayNs);
    wait_ = {std::min(std::max(wait().ns * 3 / 2, withMargin(delayNs)), longestStatusWaitNs),
             StatusWaitInForce::From::seen};
}

// A status read that is the answer, taken while DTR holds the line low:
// repeated until it shows the line low, up to the longest wait; a report
// that took longer than the wait is a late one.
int StatusWatch::readHeldLow(RawLines& lines, RawLines::Levels& levels)
{
    const std::int64_t heldFrom = heldLowSinceNs_ ? heldLowFromNs_ : dtrChangedNs_;
    const int shown = catchUp(lines, true, changedAtNs_ + longestStatusWaitNs, heldFrom, true);
    if (shown == EAGAIN)
        ++lostSeen_;
    levels.dcd = shown == 0;
    return shown;
}

// A read the watch makes anyway, while DTR holds the line low and the wait
// after the pull has gone by: a status that shows it high is stale.
int StatusWatch::heldLowShown(RawLines& lines, const RawLines::Levels& levels)
{
    if (!checking_ || !heldLowSinceNs_ || levels.dcd || lines.nowNs() - *heldLowSinceNs_ < wait().ns)
        return 0;
    return stale(catchUp(lines, true, *heldLowSinceNs_ + catchUpNs(), heldLowFromNs_, true));
}

// How long a stale status is read again for the report it lacks.
std::int64_t StatusWatch::catchUpNs() const
{
    return std::min(std::max(2 * wait().ns, lostAfterMoreNs), longestStatusWaitNs);
}

// A status proved stale fails the access whatever came of reading it
// again: EAGAIN, or the errno of a read that failed; a report that did not
// come is a lost one.
int StatusWatch::stale(int caughtUp)
{
    if (caughtUp == EAGAIN)
        ++lostSeen_;
    return caughtUp == 0 ? EAGAIN : caughtUp;
}

// Reads again, moving no line, until the status shows DCD as wanted (0),
// the time is up (EAGAIN), or a read fails (its errno).  Shown only after
// the wait (late set), it is a late report and the wait grows.
int StatusWatch::catchUp(RawLines& lines, bool dcd, std::int64_t untilNs, std::int64_t causeNs, bool late)
{
    for (;;) {
        RawLines::Levels levels;
        if (const int error = lines.read(levels))
            return error;
        const std::int64_t at = lines.nowNs();
        dcdSeen_ = levels.dcd;
        seenAtNs_ = at;
        if (levels.dcd == dcd) {
            pullLowNs_.reset();
            if (late)
                grow(at - causeNs);
            return 0;
        }
        if (at >= untilNs)
            return EAGAIN;
        lines.pause(std::min(pollGap(), untilNs - at));
    }
}

}  // namespace comports
