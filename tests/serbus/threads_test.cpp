// The library called from several threads at once.  Their bus traffic
// interleaves, which is the caller's mistake, but each export runs whole on
// its port before another thread's export on that port begins, and nothing
// is lost or corrupted, whatever stands behind the port.  Also run under
// ThreadSanitizer.

#include <gtest/gtest.h>

#include <cerrno>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "attached_port.h"
#include "platform/tty_lines.h"
#include "serbus.h"
#include "sim/site.h"

namespace {

constexpr int threads = 4;
constexpr int rounds = 200;

template <typename Body>
void onThreads(Body body)
{
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t)
        running.emplace_back(body);
    for (std::thread& thread : running)
        thread.join();
}

// Records which thread made each access, the start of each operation
// included; yields at every wait so that the threads take turns.
class ThreadLog final : public serbus::LineAccess {
public:
    struct Entry {
        std::thread::id thread;
        bool begin;
    };

    void beginOperation() override { add(true); }
    void setControl(serbus::ModemControl, bool) override { add(false); }
    std::uint8_t readStatus() override
    {
        add(false);
        return 0x00;
    }
    void wait(std::uint32_t) override
    {
        add(false);
        std::this_thread::yield();
    }

    std::vector<Entry> entries() const
    {
        const std::lock_guard lock(mutex_);
        return entries_;
    }

private:
    void add(bool begin)
    {
        const std::lock_guard lock(mutex_);
        entries_.push_back({std::this_thread::get_id(), begin});
    }

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

TEST(PortThreads, EachExportRunsWholeBeforeAnotherThreadsExportOnThePort)
{
    constexpr std::uint16_t com3 = 0x3E8;
    ThreadLog log;
    {
        const AttachedPort attached(com3, log);
        HITROST(1);
        onThreads([] {
            for (int i = 0; i < rounds; ++i)
                PISIBYTE(0x90, com3);
        });
    }

    const std::vector<ThreadLog::Entry> entries = log.entries();
    constexpr std::size_t perByteWrite = 1 + 28 + 1 + 26;  // begin, updates, sample, waits
    ASSERT_EQ(entries.size(), threads * rounds * perByteWrite);
    std::size_t strangers = 0;
    for (std::size_t i = 0, begun = 0; i < entries.size(); ++i) {
        if (entries[i].begin)
            begun = i;
        else if (entries[i].thread != entries[begun].thread)
            ++strangers;
    }
    EXPECT_EQ(strangers, 0u) << "accesses of one thread inside another thread's operation";
}

TEST(PortThreads, TheSimulatedSiteSeesEveryStepOfEveryThread)
{
    constexpr std::uint16_t com2 = 0x2F8;  // the simulated site
    auto& site = dynamic_cast<serbus::sim::Site&>(serbus::holdPort(com2).lines);
    const serbus::sim::Site::Counts before = site.counts();
    HITROST(1);
    onThreads([] {
        for (int i = 0; i < rounds; ++i) {
            INIT(com2);
            START(com2);
            PISIBYTE(0x76, com2);
            PISIBYTE(static_cast<std::uint8_t>(i), com2);
            STOP(com2);
        }
    });

    const serbus::sim::Site::Counts after = site.counts();
    constexpr std::uint64_t transactions = threads * rounds;
    EXPECT_EQ(after.controlUpdates - before.controlUpdates, transactions * (2 + 2 + 28 + 28 + 2));
    EXPECT_EQ(after.statusReads - before.statusReads, transactions * 2);
    EXPECT_EQ(after.waits - before.waits, transactions * (2 + 2 + 26 + 26 + 2));
    EXPECT_FALSE(site.transcript().empty());
}

// A serial adapter that has gone: it opens, but every modem ioctl answers
// EIO, so each operation opens the device, finds it gone and closes it.
// Counts every call made on a descriptor it has not handed out (or has
// already seen closed).
class VanishingAdapter final : public serbus::TtySyscalls {
public:
    int opens = 0;
    int strayCalls = 0;
    std::set<int> held;  // descriptors open now

    int open(const char*, int) override
    {
        ++opens;
        held.insert(nextFd_);
        return nextFd_++;
    }
    int close(int fd) override { return held.erase(fd) ? 0 : stray(); }
    int tcgetattr(int fd, termios&) override { return held.count(fd) ? 0 : stray(); }
    int tcsetattr(int fd, int, const termios&) override { return held.count(fd) ? 0 : stray(); }
    int ioctl(int fd, unsigned long, int&) override { return held.count(fd) ? -EIO : stray(); }

private:
    int stray()
    {
        ++strayCalls;
        return -EBADF;
    }
    int nextFd_ = 3;
};

TEST(PortThreads, TheTtyBackendNeverUsesADescriptorAnotherThreadClosed)
{
    constexpr std::uint16_t com4 = 0x2E8;
    VanishingAdapter adapter;
    {
        serbus::TtyLines lines("/dev/ttyUSB0", adapter);
        const AttachedPort attached(com4, lines);
        HITROST(1);
        onThreads([] {
            for (int i = 0; i < rounds; ++i) {
                INIT(com4);
                BERIB(com4);
            }
        });
    }
    EXPECT_EQ(adapter.opens, threads * rounds * 2) << "one open in each operation";
    EXPECT_EQ(adapter.strayCalls, 0);
    EXPECT_TRUE(adapter.held.empty());
}

}  // namespace
