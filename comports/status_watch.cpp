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
// than the floor.
constexpr std::int64_t pollsPerWait = 16;
constexpr std::int64_t pollFloorNs = 50'000;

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
    if (configuredNs && (*configuredNs >= wait_.ns || wait_.from == From::none))
        wait_ = {*configuredNs, From::configured};
    // The measurement left the lines as they were by changes of its own.
    lastStartNs_ = causeStartNs_ = changedAtNs_ = measuredAtNs_;
    dtr_ = false;
    dcdSeen_.reset();
    pullLowNs_.reset();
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
    const std::int64_t start = lines.nowNs();
    const int error = lines.set(line, asserted);
    changedAtNs_ = lines.nowNs();
    // What a status read waits on: a data line change itself, or, after a
    // clock edge, the change before it (a chip moves its bit at the fall).
    causeStartNs_ = line == ModemLine::dtr ? start : lastStartNs_;
    lastStartNs_ = start;
    if (error)
        return error;
    if (line == ModemLine::dtr) {
        dtr_ = asserted;
        dtrChangedNs_ = start;
        pullLowNs_.reset();
        if (asserted && dcdSeen_ == false)
            pullLowNs_ = start;
    }
    if (!watching())
        return 0;
    RawLines::Levels levels;
    if (const int readError = lines.read(levels))
        return readError;
    seen(levels, lines.nowNs());
    return 0;
}

int StatusWatch::read(RawLines& lines, RawLines::Levels& levels)
{
    const std::int64_t readyAt = changedAtNs_ + wait_.ns;
    if (watching()) {
        const std::int64_t gap = std::max(wait_.ns / pollsPerWait, pollFloorNs);
        while (lines.nowNs() + gap < readyAt) {
            lines.pause(gap);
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
    return dtr_ && !levels.dcd && wait_.ns > 0 ? readHeldLow(lines, levels) : 0;
}

bool StatusWatch::watching() const
{
    return (delay_.kind == StatusDelay::Kind::cached || (reachable() && configuredNs_))
           && delay_.statusReadNs <= cheapReadNs && wait_.ns > 0;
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

void StatusWatch::sample(std::int64_t delayNs)
{
    if (withMargin(delayNs) <= wait_.ns)
        return;
    wait_ = {withMargin(delayNs), StatusWaitInForce::From::seen};
    ++raises_;
    latestLateNs_ = delayNs;
}

// The read is repeated until the status shows the line low; the report
// taking this long raises the wait.  One that never comes within the
// longest wait fails the read.
int StatusWatch::readHeldLow(RawLines& lines, RawLines::Levels& levels)
{
    const std::int64_t gap = std::max(wait_.ns / pollsPerWait, pollFloorNs);
    while (lines.nowNs() - changedAtNs_ < longestStatusWaitNs) {
        lines.pause(gap);
        if (const int error = lines.read(levels))
            return error;
        if (levels.dcd) {
            sample(lines.nowNs() - dtrChangedNs_);
            dcdSeen_ = true;
            return 0;
        }
    }
    return EAGAIN;
}

}  // namespace comports
