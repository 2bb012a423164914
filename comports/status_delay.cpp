#include "status_delay.h"

#include <sys/ioctl.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace comports {

namespace {

constexpr int firstReads = 5;
// An even number, so that the data line ends where it began.
constexpr int toggles = 8;
// Between the reads that wait for a toggle to show: fine enough to time a
// refresh of a millisecond, few enough reads for a never-following line.
constexpr std::int64_t pollGapNs = 20'000;
// No longer than this, a delay is what a live status read itself takes.
constexpr std::int64_t liveSlackNs = 100'000;

std::int64_t median(std::vector<std::int64_t> values)
{
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

class Measurement {
public:
    explicit Measurement(RawLines& lines) : lines_(lines) {}

    StatusDelay run()
    {
        std::optional<RawLines::Levels> found;
        for (int i = 0; i < firstReads; ++i) {
            const auto levels = timedRead();
            if (!levels)
                return result_;  // noAnswer
            found = found ? found : levels;
        }
        result_.statusReadNs = median(reads_);
        // The data line low with DTR released: a chip holds it, perhaps one
        // left sending, whose next bit a clock pulse would draw.  Nothing
        // is moved.
        if (found->dcd && !found->dtr) {
            result_.kind = StatusDelay::Kind::neverFollows;
            result_.readsLow = true;
            return result_;
        }
        // The clock low first: the data line may then move as it likes.
        if (!found->rts && !change(ModemLine::rts, true))
            return result_;  // noAnswer
        bool dtr = found->dtr;
        std::int64_t longest = 0;
        while (result_.toggles < toggles) {
            // Spread over one refresh period, so that the toggles fall at
            // every phase of it.  Each toggle begins just after the refresh
            // that showed the last one, and its own change takes part of
            // the period: the longest delay and one change make the period.
            const std::int64_t span = std::max(longest + median(changes_), result_.statusReadNs);
            if (result_.toggles > 0)
                lines_.pause(span * result_.toggles / toggles);
            dtr = !dtr;
            const auto delay = toggle(dtr);
            if (!delay)
                break;
            longest = std::max(longest, *delay);
            ++result_.toggles;
        }
        if (dtr != found->dtr)
            change(ModemLine::dtr, found->dtr);
        if (!found->rts)
            change(ModemLine::rts, false);
        result_.lineChangeNs = median(changes_);
        result_.longestNs = longest;
        if (silent_)
            return result_;  // noAnswer
        if (result_.toggles < toggles) {
            result_.kind = StatusDelay::Kind::neverFollows;
        } else if (longest <= std::max(liveSlackNs, result_.statusReadNs)) {
            result_.kind = StatusDelay::Kind::live;
        } else {
            result_.kind = StatusDelay::Kind::cached;
            result_.waitNs = longest + longest / 4;
        }
        return result_;
    }

private:
    std::optional<RawLines::Levels> timedRead()
    {
        const std::int64_t start = lines_.nowNs();
        const auto levels = lines_.read();
        reads_.push_back(lines_.nowNs() - start);
        return levels;
    }

    bool change(ModemLine line, bool asserted)
    {
        const std::int64_t start = lines_.nowNs();
        const bool done = lines_.set(line, asserted);
        changes_.push_back(lines_.nowNs() - start);
        return done;
    }

    // The time from the change until a read shows it, less the read's own
    // time; nothing when the line does not follow, or the port stops
    // answering (silent_).
    std::optional<std::int64_t> toggle(bool dtr)
    {
        if (!change(ModemLine::dtr, dtr)) {
            silent_ = true;
            return std::nullopt;
        }
        const std::int64_t changed = lines_.nowNs();
        for (;;) {
            const auto levels = lines_.read();
            if (!levels) {
                silent_ = true;
                return std::nullopt;
            }
            const std::int64_t shown = lines_.nowNs() - changed;
            // The interface: DTR asserted pulls the data line low, DCD
            // asserted reads it low.
            if (levels->dcd == dtr)
                return std::max<std::int64_t>(0, shown - result_.statusReadNs);
            if (shown > longestFollowNs) {
                result_.readsLow = levels->dcd;
                return std::nullopt;
            }
            lines_.pause(pollGapNs);
        }
    }

    RawLines& lines_;
    StatusDelay result_;
    std::vector<std::int64_t> reads_;
    std::vector<std::int64_t> changes_;
    bool silent_ = false;
};

class TtyDescriptor final : public RawLines {
public:
    explicit TtyDescriptor(int fd) : fd_(fd) {}

    std::optional<Levels> read() override
    {
        int bits = 0;
        if (::ioctl(fd_, TIOCMGET, &bits) != 0)
            return std::nullopt;
        return Levels{(bits & TIOCM_DTR) != 0, (bits & TIOCM_RTS) != 0, (bits & TIOCM_CAR) != 0};
    }
    bool set(ModemLine line, bool asserted) override
    {
        int bits = line == ModemLine::dtr ? TIOCM_DTR : TIOCM_RTS;
        return ::ioctl(fd_, asserted ? TIOCMBIS : TIOCMBIC, &bits) == 0;
    }
    std::int64_t nowNs() override { return monotonicNs(); }
    void pause(std::int64_t ns) override { pauseNs(ns); }

private:
    int fd_;
};

}  // namespace

StatusDelay measureStatusDelay(RawLines& lines)
{
    return Measurement(lines).run();
}

StatusDelay measureTtyStatusDelay(int fd)
{
    TtyDescriptor lines(fd);
    return measureStatusDelay(lines);
}

void StatusTiming::measure(RawLines& lines, std::optional<std::int64_t> fixedWaitNs)
{
    delay_ = measureStatusDelay(lines);
    measuredAtNs_ = lines.nowNs();
    using Kind = StatusDelay::Kind;
    // An inconclusive measurement keeps the wait of the last one that was
    // not; a line held low from the start takes the unmeasured wait.
    if (fixedWaitNs)
        waitNs_ = *fixedWaitNs;
    else if (delay_.kind == Kind::live || delay_.kind == Kind::cached)
        waitNs_ = delay_.waitNs;
    else if (!concluded_ && delay_.kind == Kind::neverFollows && delay_.readsLow)
        waitNs_ = unmeasuredWaitNs;
    concluded_ = concluded_ || delay_.kind == Kind::live || delay_.kind == Kind::cached;
    // The measurement left the lines as they were by a change of its own.
    lineChanged(lines);
}

bool StatusTiming::reachable() const
{
    return !(delay_.kind == StatusDelay::Kind::neverFollows && !delay_.readsLow);
}

bool StatusTiming::measureAgainDue(RawLines& lines) const
{
    const bool concluded = delay_.kind == StatusDelay::Kind::live || delay_.kind == StatusDelay::Kind::cached;
    return !concluded && lines.nowNs() - measuredAtNs_ >= measureAgainAfterNs;
}

void StatusTiming::lineChanged(RawLines& lines)
{
    if (waitNs_ > 0)
        changedAtNs_ = lines.nowNs();
}

void StatusTiming::beforeStatusRead(RawLines& lines)
{
    if (waitNs_ == 0)
        return;
    const std::int64_t left = changedAtNs_ + waitNs_ - lines.nowNs();
    if (left > 0)
        lines.pause(left);
}

std::int64_t monotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

void pauseNs(std::int64_t ns)
{
    constexpr std::int64_t sleepFromNs = 1'000'000;
    const std::int64_t end = monotonicNs() + ns;
    if (ns >= sleepFromNs) {
        const timespec until{static_cast<time_t>(end / 1'000'000'000), static_cast<long>(end % 1'000'000'000)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
        }
        return;
    }
    while (monotonicNs() < end) {
    }
}

}  // namespace comports
