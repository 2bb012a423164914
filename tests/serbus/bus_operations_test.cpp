// The bus conditions and byte transfers, step by step, through the exports.

#include <gtest/gtest.h>

#include <functional>

#include "attached_port.h"
#include "recording_lines.h"
#include "serbus.h"

namespace {

constexpr std::uint16_t port = 0x2F8;
constexpr std::uint16_t delay = 7;

using Operation = std::function<void()>;

const Operation init = [] { INIT(port); };
const Operation start = [] { START(port); };
const Operation stop = [] { STOP(port); };
const Operation writeByte = [] { PISIBYTE(0x90, port); };
const Operation readByte = [] { BERIBYTE(port); };
const Operation readLastByte = [] { BERIBYTELAST(port); };

class BusOperations : public ::testing::Test {
protected:
    void SetUp() override { HITROST(delay); }

    // Runs before, forgets what it did, then runs op.
    void runAfter(const std::vector<Operation>& before, const Operation& op)
    {
        for (const auto& o : before)
            o();
        lines.clearRecord();
        op();
    }

    RecordingLines lines;
    AttachedPort attached{port, lines};
};

TEST_F(BusOperations, EachOperationMakesTheStepsOfItsTable)
{
    const struct {
        const char* name;
        Operation op;
        const char* steps;
    } table[] = {
        {"INIT", init, "c1 w d1 w"},
        {"STOP", stop, "c1 w d1 w"},
        {"START", start, "d0 w c0 w"},
        {"PISIBYTE 0x90", writeByte,
         "d1 w c1 w c0 w "
         "d0 w c1 w c0 w "
         "d0 w c1 w c0 w "
         "d1 w c1 w c0 w "
         "d0 w c1 w c0 w "
         "d0 w c1 w c0 w "
         "d0 w c1 w c0 w "
         "d0 w c1 w c0 w "
         "d1 c1 w s c0 d0 w"},
        {"BERIBYTE", readByte,
         "d1 "
         "c1 w s c0 w  c1 w s c0 w  c1 w s c0 w  c1 w s c0 w "
         "c1 w s c0 w  c1 w s c0 w  c1 w s c0 w  c1 w s c0 w "
         "d0 w c1 w c0 w"},
        {"BERIBYTELAST", readLastByte,
         "d1 "
         "c1 w s c0 w  c1 w s c0 w  c1 w s c0 w  c1 w s c0 w "
         "c1 w s c0 w  c1 w s c0 w  c1 w s c0 w  c1 w s c0 w "
         "w c1 w c0 w"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        runAfter({}, row.op);
        EXPECT_EQ(lines.stepText(), words(row.steps));
        EXPECT_EQ(lines.waitCounts, std::vector<std::uint32_t>(lines.waitCounts.size(), delay));
    }
}

TEST_F(BusOperations, CountsOfWaitsUpdatesSamplesAndClockPulsesHoldForEveryOperation)
{
    const struct {
        const char* name;
        std::vector<Operation> before;
        Operation op;
        int waits, controlUpdates, statusReads, clockPulses;
    } table[] = {
        {"INIT", {start}, init, 2, 2, 0, 0},
        {"STOP", {start}, stop, 2, 2, 0, 0},
        {"START", {init}, start, 2, 2, 0, 0},
        {"PISIBYTE", {init, start}, writeByte, 26, 28, 1, 9},
        {"BERIBYTE", {init, start}, readByte, 19, 20, 8, 9},
        {"BERIBYTELAST", {init, start}, readLastByte, 19, 19, 8, 9},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        runAfter(row.before, row.op);
        EXPECT_EQ(lines.count("w"), row.waits);
        EXPECT_EQ(lines.controlUpdates(), row.controlUpdates);
        EXPECT_EQ(lines.count("s"), row.statusReads);
        EXPECT_EQ(lines.clockPulses, row.clockPulses);
    }
}

TEST_F(BusOperations, InitAndStopAreTheSameSteps)
{
    for (const auto& before : {init, start, writeByte, readLastByte}) {
        runAfter({before}, init);
        const auto initSteps = lines.stepText();
        const auto initEdges = lines.edgeText();
        runAfter({before}, stop);
        EXPECT_EQ(lines.stepText(), initSteps);
        EXPECT_EQ(lines.edgeText(), initEdges);
    }
}

TEST_F(BusOperations, WrittenByteIsOnTheDataLineAtEachClockMostSignificantBitFirst)
{
    const struct {
        std::uint8_t data;
        const char* dataAtClockRises;  // eight data clocks, then the acknowledge clock
    } table[] = {
        {0x00, "00000000" "1"},
        {0xFF, "11111111" "1"},
        {0x90, "10010000" "1"},
        {0x3B, "00111011" "1"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(static_cast<int>(row.data));
        runAfter({init, start}, [&] { PISIBYTE(row.data, port); });
        EXPECT_EQ(lines.dataAtClockRises, row.dataAtClockRises);
    }
}

TEST_F(BusOperations, WriteReportsTheAcknowledgeSampledAtTheNinthClock)
{
    lines.deviceAcknowledges();
    EXPECT_EQ(PISIBYTE(0x76, port), 1);
}

TEST_F(BusOperations, WriteToNoDeviceIsFalseAfterAllNineClocksAndEndsWithDataLow)
{
    runAfter({init, start}, [] { EXPECT_EQ(PISIBYTE(0x76, port), 0); });
    EXPECT_EQ(lines.clockPulses, 9);
    EXPECT_FALSE(lines.dataIsHigh());
}

TEST_F(BusOperations, ReadsAssembleTheSampledBitsMostSignificantFirst)
{
    const struct {
        const char* name;
        std::function<std::uint8_t()> read;
    } reads[] = {{"BERIBYTE", [] { return BERIBYTE(port); }},
                 {"BERIBYTELAST", [] { return BERIBYTELAST(port); }}};
    for (const auto& read : reads) {
        SCOPED_TRACE(read.name);
        lines.status = 0x00;
        EXPECT_EQ(read.read(), 0xFF) << "nothing pulls the data line low";
        lines.status = 0x80;
        EXPECT_EQ(read.read(), 0x00) << "the data line reads low throughout";
        lines.status = 0x00;
        lines.deviceSends(0xA5);
        EXPECT_EQ(read.read(), 0xA5);
        lines.deviceSends(0x01);
        EXPECT_EQ(read.read(), 0x01);
    }
}

TEST_F(BusOperations, LinesAfterEachOperation)
{
    const struct {
        const char* name;
        Operation op;
        bool dataHigh, clockHigh;
    } table[] = {
        {"INIT", init, true, true},
        {"STOP", stop, true, true},
        {"START", start, false, false},
        {"PISIBYTE", writeByte, false, false},
        {"BERIBYTE", readByte, false, false},
        {"BERIBYTELAST", readLastByte, true, false},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        runAfter({init, start}, row.op);
        EXPECT_EQ(lines.dataIsHigh(), row.dataHigh);
        EXPECT_EQ(lines.clockIsHigh(), row.clockHigh);
    }
}

// A start needs the bus idle, a stop needs data low: what START and STOP
// make depends on what came before, repeated starts included.
TEST_F(BusOperations, StartAndStopAfterEachKindOfOperation)
{
    const struct {
        const char* name;
        std::vector<Operation> before;
        Operation op;
        const char* edges;
    } table[] = {
        {"START after INIT", {start, init}, start, "S c↓"},
        {"START after STOP", {start, writeByte, stop}, start, "S c↓"},
        {"START after PISIBYTE changes nothing", {init, start, writeByte}, start, ""},
        {"START after BERIBYTE changes nothing", {init, start, readByte}, start, ""},
        {"START after BERIBYTELAST is no start", {init, start, readLastByte}, start, "d↓"},
        {"STOP after START", {init, start}, stop, "c↑ P"},
        {"STOP after PISIBYTE", {init, start, writeByte}, stop, "c↑ P"},
        {"STOP after BERIBYTE", {init, start, readByte}, stop, "c↑ P"},
        {"STOP after BERIBYTELAST is no stop", {init, start, readLastByte}, stop, "c↑"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        runAfter(row.before, row.op);
        EXPECT_EQ(lines.edgeText(), row.edges);
    }
}

}  // namespace
