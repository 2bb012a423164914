#pragma once
// How late a port's modem-status read reflects a line change, and the wait
// that follows from it.  Every acknowledge and every read bit of the bus is
// a status read, and some USB-serial adapters answer it from a cache they
// refresh every few milliseconds: a read soon after a line change then
// returns the line as it was before.
//
// The measurement runs when a port is opened, by the library on its own
// descriptor, by the command line on its own, and by the simulated adapters:
// it reads the lines, holds the clock low (RTS asserted) so that no chip sees
// a start, a stop or a bit, toggles the data line (DTR) several times at
// spread phases, timing how long DCD takes to follow each toggle, and leaves
// both lines as it found them.  Each toggle's delay lies between the chip's
// own latency and that plus one refresh period; the wait before a status
// read is the longest seen with a margin.

#include <cstdint>
#include <optional>

namespace comports {

enum class ModemLine { dtr, rts };

// A port's modem lines as the measurement reaches them, in the driver's
// sense (asserted = the TIOCM bit set; the interface inverts every line, so
// DTR asserted pulls the data line low and DCD asserted reads it low), and
// the clock that times them.
class RawLines {
public:
    struct Levels {
        bool dtr = false;
        bool rts = false;
        bool dcd = false;
    };
    // One status read (TIOCMGET); nothing when the port does not answer.
    virtual std::optional<Levels> read() = 0;
    // One line change (TIOCMBIS or TIOCMBIC); false when the port does not answer.
    virtual bool set(ModemLine line, bool asserted) = 0;
    virtual std::int64_t nowNs() = 0;
    virtual void pause(std::int64_t ns) = 0;

protected:
    ~RawLines() = default;
};

struct StatusDelay {
    enum class Kind {
        live,          // a status read reflects a line change at once
        cached,        // it reflects it only after a delay: waitNs before each read
        neverFollows,  // DCD did not follow DTR (readsLow tells which way it stuck)
        noAnswer,      // the port answered no line change or status read
    };
    Kind kind = Kind::noAnswer;
    bool readsLow = false;          // neverFollows: DCD asserted all through, the data line low
    std::int64_t lineChangeNs = 0;  // one line change, median
    std::int64_t statusReadNs = 0;  // one status read, median
    std::int64_t longestNs = 0;     // the longest delay of a toggle
    std::int64_t waitNs = 0;        // before each status read that follows a line change
    int toggles = 0;                // toggles timed
};

// A toggle that DCD does not follow within this is taken as never followed.
inline constexpr std::int64_t longestFollowNs = 100'000'000;

// The wait of a port whose opening found the data line held low, until a
// measurement concludes: longer than any adapter's refresh (1 to 16 ms) and
// latency, so that recover reads the line right on any adapter.
inline constexpr std::int64_t unmeasuredWaitNs = 25'000'000;

StatusDelay measureStatusDelay(RawLines& lines);

// The same on a tty descriptor of a program's own, by TIOCMGET, TIOCMBIS and
// TIOCMBIC on the monotonic clock.
StatusDelay measureTtyStatusDelay(int fd);

// A port's status wait from its opening on: the measured one, or a fixed
// one where the configuration gives it for an adapter the measurement
// misjudges.
class StatusTiming {
public:
    // At the port's opening (and again when measureAgainDue).
    void measure(RawLines& lines, std::optional<std::int64_t> fixedWaitNs = {});
    const StatusDelay& delay() const { return delay_; }
    // The wait each status read after a line change makes now.
    std::int64_t waitNs() const { return waitNs_; }
    // False when the status never followed reading high: no interface, or an
    // adapter that never reports its status; the port is then an empty bus.
    bool reachable() const;
    // The last measurement did not conclude (the interface may be powered
    // later) and the last try was some seconds ago.
    bool measureAgainDue(RawLines& lines) const;

    // Around the bus's own accesses: a line change is noted, and a status
    // read waits until it can reflect the last one.
    void lineChanged(RawLines& lines);
    void beforeStatusRead(RawLines& lines);

private:
    StatusDelay delay_;
    std::int64_t waitNs_ = 0;
    std::int64_t measuredAtNs_ = 0;
    std::int64_t changedAtNs_ = 0;
    bool concluded_ = false;  // a measurement has found the delay
};

// Tries of an inconclusive measurement lie at least this far apart.
inline constexpr std::int64_t measureAgainAfterNs = 3'000'000'000;

// The monotonic clock, and a pause on it: a sleep from a millisecond up,
// a spin below (a sleep overshoots by tens of microseconds).
std::int64_t monotonicNs();
void pauseNs(std::int64_t ns);

}  // namespace comports
