#include "ports.h"

#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "com_ports.h"
#include "platform/spin_wait.h"
#include "platform/tty_lines.h"
#include "sim/site.h"

namespace serbus {

namespace {

// A port with nothing behind it reads as an empty bus: the data line reads
// high, nobody acknowledges, reads give 0xFF.  Its waits keep the bus timing.
class UnreachablePort final : public LineAccess {
public:
    void setControl(ModemControl, bool) override {}
    std::uint8_t readStatus() override { return 0x00; }
    void wait(std::uint32_t counts) override { spinWait(counts); }
};

class Registry {
public:
    LineAccess& lines(std::uint16_t base)
    {
        // Two callers on different ports may meet here; the bus itself is
        // not locked.
        const std::lock_guard lock(mutex_);
        if (const auto found = attached_.find(base); found != attached_.end())
            return *found->second;
        const auto com = comports::comForBase(base);
        if (!com)
            return unreachable_;
        auto& port = ports_.at(static_cast<std::size_t>(*com - 1));
        if (!port)
            port = open(*com);
        return *port;
    }

    void attach(std::uint16_t base, LineAccess* lines)
    {
        const std::lock_guard lock(mutex_);
        if (lines)
            attached_[base] = lines;
        else
            attached_.erase(base);
    }

private:
    std::unique_ptr<LineAccess> open(int com)
    {
        const std::string device = comports::deviceForCom(com);
        if (device != comports::simDevice)
            return std::make_unique<TtyLines>(device);
        // One trace file, written by the first simulated port only.
        std::string tracePath;
        if (!traceGiven_) {
            traceGiven_ = true;
            if (const char* path = std::getenv("SERBUS_TRACE"))
                tracePath = path;
        }
        return std::make_unique<sim::Site>(tracePath);
    }

    std::mutex mutex_;
    std::map<std::uint16_t, LineAccess*> attached_;
    std::array<std::unique_ptr<LineAccess>, 4> ports_;
    UnreachablePort unreachable_;
    bool traceGiven_ = false;
};

// Never destroyed: a bus call from another static destructor or a thread
// still running at exit finds its ports still there.
Registry& registry()
{
    static Registry& instance = *new Registry;
    return instance;
}

void (*portlessWait)(std::uint32_t counts) = spinWait;

}  // namespace

LineAccess& portLines(std::uint16_t base)
{
    return registry().lines(base);
}

void attachPortForTesting(std::uint16_t base, LineAccess* lines)
{
    registry().attach(base, lines);
}

void waitWithoutPort(std::uint32_t counts)
{
    portlessWait(counts);
}

void replaceWaitWithoutPortForTesting(void (*wait)(std::uint32_t counts))
{
    portlessWait = wait ? wait : spinWait;
}

}  // namespace serbus
