// The simulated site behind models of USB-serial adapters, through the
// exports as the panel drives them: a status read late, from a cache at
// every period and phase, or never changing, still gives exact transfers
// and scan lists, because the opening measured the delay and each status
// read waits for it.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "attached_port.h"
#include "serbus.h"
#include "sim/adapter.h"

namespace {

using comports::AdapterModel;
using comports::StatusDelay;
using serbus::sim::AdapterLines;
using serbus::sim::ModelTime;

constexpr std::uint16_t port = 0x2E8;
constexpr std::int64_t ms = 1'000'000;
constexpr std::int64_t us = 1'000;

// Every address byte as the panel's address scan probes it: after an
// acknowledged read address, one byte without acknowledge lets the chip go.
std::vector<int> scan()
{
    std::vector<int> answered;
    for (int address = 0; address <= 0xFF; ++address) {
        START(port);
        if (PISIBYTE(static_cast<std::uint8_t>(address), port)) {
            answered.push_back(address);
            if (address & 1)
                BERIBYTELAST(port);
        }
        STOP(port);
    }
    return answered;
}

const std::vector<int> everyChip{0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x90,
                                 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97};

// Each model once behind the port, opened by its first operation.
class BehindAdapter {
public:
    explicit BehindAdapter(const AdapterModel& model) : lines(model, ModelTime::virtualOnly)
    {
        HITROST(1);
        INIT(port);
    }
    AdapterLines lines;
    AttachedPort attached{port, lines};
};

struct Model {
    const char* name;
    AdapterModel model;
    StatusDelay::Kind kind;
};

const Model models[] = {
    {"ideal", {}, StatusDelay::Kind::live},
    {"live, 1 ms a change and a read", {.changeNs = ms, .readNs = ms}, StatusDelay::Kind::live},
    {"cached 1 ms", {.changeNs = 100 * us, .refreshNs = ms}, StatusDelay::Kind::cached},
    {"cached 4 ms", {.changeNs = 100 * us, .refreshNs = 4 * ms}, StatusDelay::Kind::cached},
    {"cached 4 ms, phase 1.3 ms", {.changeNs = 100 * us, .refreshNs = 4 * ms, .phaseNs = 1300 * us},
     StatusDelay::Kind::cached},
    {"cached 4 ms, phase 3.9 ms, latency 0.5 ms",
     {.changeNs = 100 * us, .refreshNs = 4 * ms, .phaseNs = 3900 * us, .latencyNs = 500 * us},
     StatusDelay::Kind::cached},
    {"cached 4 ms, 1 ms a change", {.changeNs = ms, .refreshNs = 4 * ms}, StatusDelay::Kind::cached},
    {"cached 4 ms, phase 2 ms, 1 ms a change, 1 ms latency",
     {.changeNs = ms, .refreshNs = 4 * ms, .phaseNs = 2 * ms, .latencyNs = ms}, StatusDelay::Kind::cached},
    {"cached 16 ms", {.changeNs = 100 * us, .refreshNs = 16 * ms}, StatusDelay::Kind::cached},
    {"cached 16 ms, phase 5 ms", {.changeNs = 100 * us, .refreshNs = 16 * ms, .phaseNs = 5 * ms},
     StatusDelay::Kind::cached},
    {"cached 16 ms, phase 15.9 ms, 1 ms a change",
     {.changeNs = ms, .refreshNs = 16 * ms, .phaseNs = 15900 * us}, StatusDelay::Kind::cached},
};

TEST(SimAdapter, EveryModelAtEveryPhaseGivesExactTransfersAndTheExactScan)
{
    for (const Model& m : models) {
        SCOPED_TRACE(m.name);
        BehindAdapter adapter(m.model);
        EXPECT_EQ(adapter.lines.statusDelay().kind, m.kind);
        if (m.kind == StatusDelay::Kind::cached) {
            // One period and the latency at the least: every phase is covered.
            EXPECT_GE(adapter.lines.statusDelay().waitNs, m.model.refreshNs + m.model.latencyNs);
            EXPECT_LE(adapter.lines.statusDelay().waitNs, 2 * (m.model.refreshNs + m.model.latencyNs));
        }
        EXPECT_TRUE(adapter.lines.site().transcript().empty()) << "the opening sent nothing on the bus";

        START(port);
        EXPECT_EQ(PISIBYTE(0x76, port), 1);
        EXPECT_EQ(PISIBYTE(0x5A, port), 1);
        STOP(port);
        START(port);
        EXPECT_EQ(PISIBYTE(0x77, port), 1);
        EXPECT_EQ(BERIBYTELAST(port), 0x5A);
        STOP(port);
        START(port);
        for (const int byte : {0x92, 0x00, 0x0C, 0x41, 0x07})
            EXPECT_EQ(PISIBYTE(static_cast<std::uint8_t>(byte), port), 1);
        STOP(port);
        START(port);
        EXPECT_EQ(PISIBYTE(0x93, port), 1);
        EXPECT_EQ(BERIBYTE(port), 0x0C) << "the pointer wrapped to the select register";
        EXPECT_EQ(BERIBYTELAST(port), 0x41);
        STOP(port);
        EXPECT_EQ(adapter.lines.site().transcriptText(),
                  "S AW:3B A DW:5A A P S AR:3B A DR:5A N "
                  "Sr AW:49 A DW:00 A DW:0C A DW:41 A DW:07 A P S AR:49 A DR:0C A DR:41 N");
        EXPECT_EQ(adapter.lines.site().latch(0x76), 0x5A);
        EXPECT_EQ(scan(), everyChip);
    }
}

TEST(SimAdapter, AMissingChipIsStillMissingOnACachedStatus)
{
    for (const std::int64_t period : {4 * ms, 16 * ms}) {
        SCOPED_TRACE(period);
        BehindAdapter adapter({.changeNs = 100 * us, .refreshNs = period, .phaseNs = period / 3});
        adapter.lines.site().removeChip(0x92);
        START(port);
        EXPECT_EQ(PISIBYTE(0x92, port), 0);
        STOP(port);
        std::vector<int> expected = everyChip;
        std::erase(expected, 0x92);
        std::erase(expected, 0x93);
        EXPECT_EQ(scan(), expected);
    }
}

TEST(SimAdapter, TheOpeningsMeasurementLeavesEachOperationsAccessesExact)
{
    BehindAdapter adapter({.changeNs = 100 * us, .refreshNs = 4 * ms});
    const auto before = adapter.lines.site().counts();
    START(port);
    PISIBYTE(0x76, port);
    PISIBYTE(0x10, port);
    STOP(port);
    const auto after = adapter.lines.site().counts();
    // START 2 + two byte writes 2 x 28 + STOP 2 updates; one sample per byte.
    EXPECT_EQ(after.controlUpdates - before.controlUpdates, 60u);
    EXPECT_EQ(after.statusReads - before.statusReads, 2u);
    EXPECT_EQ(after.waits - before.waits, 56u);
}

TEST(SimAdapter, AStatusThatNeverChangesIsAnEmptyBusAndNothingIsDriven)
{
    BehindAdapter adapter({.changeNs = 100 * us, .neverChanges = true});
    EXPECT_EQ(adapter.lines.statusDelay().kind, StatusDelay::Kind::neverFollows);
    EXPECT_FALSE(adapter.lines.statusDelay().readsLow);
    const auto before = adapter.lines.site().counts();
    EXPECT_EQ(DCD(port), 1);
    EXPECT_EQ(scan(), std::vector<int>{});
    EXPECT_EQ(adapter.lines.site().counts().controlUpdates, before.controlUpdates);
    EXPECT_TRUE(adapter.lines.site().transcript().empty());
}

TEST(SimAdapter, ADataLineHeldLowReadsLowOnACachedStatus)
{
    AdapterLines lines({.changeNs = 100 * us, .refreshNs = 16 * ms}, ModelTime::virtualOnly);
    lines.site().holdDataLow(true);
    const AttachedPort attached(port, lines);
    HITROST(1);
    INIT(port);
    EXPECT_EQ(lines.statusDelay().kind, StatusDelay::Kind::neverFollows);
    EXPECT_TRUE(lines.statusDelay().readsLow);
    EXPECT_EQ(DCD(port), 0);
}

}  // namespace
