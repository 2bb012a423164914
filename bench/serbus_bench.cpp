// The bus driver measured against its physical limit: the platform accesses
// of every bus operation, the system calls they cost on the tty backend, what
// each operation pays for holding its port, the wait against its nominal
// 10 ns per count, and what a byte write costs beyond its waits and its
// accesses.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "attached_port.h"
#include "bus.h"
#include "counting_lines.h"
#include "platform/tty_lines.h"
#include "ports.h"
#include "no_real_ports.h"
#include "serbus.h"
#include "sim/site.h"
#include "stand_in_tty.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint16_t port = 0x3F8;
constexpr std::uint8_t byteWritten = 0x90;
constexpr double nsPerCount = 10.0;

double nsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

// The physical minimum of every bus operation: one access per line change
// or sample, one wait per timed step.
struct Operation {
    const char* name;
    std::function<void()> run;
    AccessCounts expected;
};

const std::vector<Operation>& operations()
{
    static const std::vector<Operation> all{
        {"INIT", [] { INIT(port); }, {2, 0, 2}},
        {"START", [] { START(port); }, {2, 0, 2}},
        {"STOP", [] { STOP(port); }, {2, 0, 2}},
        {"PISIBYTE", [] { benchmark::DoNotOptimize(PISIBYTE(byteWritten, port)); }, {28, 1, 26}},
        {"BERIBYTE", [] { benchmark::DoNotOptimize(BERIBYTE(port)); }, {20, 8, 19}},
        {"BERIBYTELAST", [] { benchmark::DoNotOptimize(BERIBYTELAST(port)); }, {19, 8, 19}},
    };
    return all;
}

void perOperation(benchmark::State& state, const char* name, double value)
{
    state.counters[name] = benchmark::Counter(value, benchmark::Counter::kAvgIterations);
}

// Accesses per operation on a port that costs nothing; the time is then the
// driver's own (export, port lookup, the step loop).
void accesses(benchmark::State& state, const Operation& operation)
{
    CountingLines lines;
    const AttachedPort attached(port, lines);
    HITROST(1);
    for (auto _ : state)
        operation.run();
    const AccessCounts& c = lines.counts;
    perOperation(state, "control_updates", static_cast<double>(c.controlUpdates));
    perOperation(state, "status_reads", static_cast<double>(c.statusReads));
    perOperation(state, "waits", static_cast<double>(c.waits));
    const auto n = static_cast<std::uint64_t>(state.iterations());
    const AccessCounts& e = operation.expected;
    if (c.controlUpdates != e.controlUpdates * n || c.statusReads != e.statusReads * n || c.waits != e.waits * n)
        state.SkipWithError("accesses differ from the counts table");
}

// System calls per operation on the tty backend, the device already open.
void syscalls(benchmark::State& state, const Operation& operation)
{
    StandInTty device;
    serbus::TtyLines lines("stand-in", device);
    const AttachedPort attached(port, lines);
    HITROST(1);
    operation.run();
    device.counts = {};
    for (auto _ : state)
        operation.run();
    const SyscallCounts& c = device.counts;
    perOperation(state, "syscalls", static_cast<double>(c.total()));
    perOperation(state, "TIOCMBIS", static_cast<double>(c.setBits));
    perOperation(state, "TIOCMBIC", static_cast<double>(c.clearBits));
    perOperation(state, "TIOCMGET", static_cast<double>(c.getBits));
    const AccessCounts& e = operation.expected;
    const double accessCount = static_cast<double>(e.controlUpdates + e.statusReads);
    state.counters["per_access"] = static_cast<double>(c.total()) / static_cast<double>(state.iterations()) / accessCount;
}

// What every export pays for its port, no other thread asking for it: the
// look-up and the port's lock, taken and released.
void portHold(benchmark::State& state)
{
    CountingLines lines;
    const AttachedPort attached(port, lines);
    for (auto _ : state) {
        const serbus::HeldPort held = serbus::holdPort(port);
        benchmark::DoNotOptimize(&held.lines);
    }
}

// A bare mutex, taken and released, for comparison.
void bareMutex(benchmark::State& state)
{
    std::mutex mutex;
    for (auto _ : state) {
        const std::lock_guard lock(mutex);
        benchmark::ClobberMemory();
    }
}

// WAIT(n) against its nominal n x 10 ns (0 stands for 65536).
void waitFidelity(benchmark::State& state)
{
    const auto n = static_cast<std::uint16_t>(state.range(0));
    const double nominal = serbus::waitCounts(n) * nsPerCount;
    const auto start = Clock::now();
    for (auto _ : state)
        WAIT(n);
    const double measured = nsSince(start) / static_cast<double>(state.iterations());
    state.counters["nominal_ns"] = nominal;
    state.counters["measured_ns"] = measured;
    state.counters["fidelity"] = measured / nominal;
}

// The accesses a byte write makes, in order, recorded once.
struct Access {
    bool isControl;
    serbus::ModemControl bit;
    bool set;
};

class RecordingLines final : public serbus::LineAccess {
public:
    std::vector<Access> accesses;
    void setControl(serbus::ModemControl bit, bool set) override { accesses.push_back({true, bit, set}); }
    std::uint8_t readStatus() override
    {
        accesses.push_back({false, {}, false});
        return 0x00;
    }
    void wait(std::uint32_t) override {}
};

const std::vector<Access>& byteWriteAccesses()
{
    static const std::vector<Access> recorded = [] {
        RecordingLines recorder;
        serbus::Bus{recorder, 1}.writeByte(byteWritten);
        return recorder.accesses;
    }();
    return recorded;
}

// What the byte write's accesses alone cost on lines, replayed without the
// driver and without waits, as a median of short runs.
double accessCostNs(serbus::LineAccess& lines)
{
    const std::vector<Access>& script = byteWriteAccesses();
    constexpr int runs = 31, replaysPerRun = 200;
    std::vector<double> costs;
    for (int r = 0; r < runs; ++r) {
        const auto start = Clock::now();
        for (int i = 0; i < replaysPerRun; ++i)
            for (const Access& a : script) {
                if (a.isControl)
                    lines.setControl(a.bit, a.set);
                else
                    benchmark::DoNotOptimize(lines.readStatus());
            }
        costs.push_back(nsSince(start) / replaysPerRun);
    }
    std::nth_element(costs.begin(), costs.begin() + runs / 2, costs.end());
    return costs[runs / 2];
}

// A byte write against the sum of its waits' nominal time and its accesses'
// measured cost: 1 would be a driver that adds nothing.
void byteWriteOverhead(benchmark::State& state, serbus::LineAccess& lines)
{
    const auto delay = static_cast<std::uint16_t>(state.range(0));
    const AttachedPort attached(port, lines);
    HITROST(delay);
    // Opens a device and leaves the lines as every byte write leaves them.
    PISIBYTE(byteWritten, port);
    const double accessesNs = accessCostNs(lines);
    const auto start = Clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(PISIBYTE(byteWritten, port));
    const double writeNs = nsSince(start) / static_cast<double>(state.iterations());
    const double waitsNs = 26 * serbus::waitCounts(delay) * nsPerCount;
    state.counters["write_ns"] = writeNs;
    state.counters["waits_nominal_ns"] = waitsNs;
    state.counters["accesses_ns"] = accessesNs;
    state.counters["ratio"] = writeNs / (waitsNs + accessesNs);
}

void onSimulatedSite(benchmark::State& state)
{
    serbus::sim::Site site;
    byteWriteOverhead(state, site);
}

void onStandInTty(benchmark::State& state)
{
    StandInTty device;
    serbus::TtyLines lines("stand-in", device);
    byteWriteOverhead(state, lines);
}

}  // namespace

int main(int argc, char** argv)
{
    pointComNamesAwayFromRealPorts();

    for (const Operation& operation : operations()) {
        benchmark::RegisterBenchmark((std::string("Accesses/") + operation.name).c_str(), accesses, operation);
        benchmark::RegisterBenchmark((std::string("Syscalls/") + operation.name).c_str(), syscalls, operation);
    }
    benchmark::RegisterBenchmark("PortLock/HoldPort", portHold);
    benchmark::RegisterBenchmark("PortLock/BareMutex", bareMutex);
    benchmark::RegisterBenchmark("WaitFidelity", waitFidelity)
        ->Arg(1)->Arg(1000)->Arg(10000)->Arg(20000)->Arg(0)->UseRealTime();
    benchmark::RegisterBenchmark("ByteWriteOverhead/Site", onSimulatedSite)->Arg(1)->Arg(1000)->UseRealTime();
    benchmark::RegisterBenchmark("ByteWriteOverhead/StandInTty", onStandInTty)->Arg(1)->Arg(1000)->UseRealTime();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
