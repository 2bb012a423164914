// The simulated site driven through the real bus algorithm: what reaches the
// chips, what they send back, and what the transcript shows.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "bus.h"
#include "sim/site.h"
#include "sim_transactions.h"

namespace serbus {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Acks = std::vector<bool>;
using Registers = std::array<std::uint8_t, 3>;
using testing::readTransaction;
using testing::writeTransaction;

class SimSite : public ::testing::Test {
protected:
    SimSite() { bus.idle(); }

    sim::Site site;
    Bus bus{site, 3};
};

TEST_F(SimSite, WriteReachesOnlyTheAddressedPortChip)
{
    EXPECT_EQ(writeTransaction(bus, {0x76, 0x10}), (Acks{true, true}));

    EXPECT_EQ(site.latch(0x76), 0x10);
    EXPECT_EQ(site.latch(0x78), 0xFF);
    EXPECT_EQ(site.latch(0x7A), 0xFF);
    EXPECT_EQ(site.transcriptText(), "S AW:3B A DW:10 A P");
    EXPECT_EQ(site.transactions(), 1);
    EXPECT_TRUE(site.dataLine());
    EXPECT_TRUE(site.clockLine());
}

TEST_F(SimSite, PortChipLatchesEveryByteAndReadsItBack)
{
    EXPECT_EQ(readTransaction(bus, 0x7B, 1), Bytes{0xFF});  // power-on state
    writeTransaction(bus, {0x7A, 0x11, 0x5A});
    site.clearTranscript();

    EXPECT_EQ(site.latch(0x7A), 0x5A);
    EXPECT_EQ(readTransaction(bus, 0x7B, 2), (Bytes{0x5A, 0x5A}));
    // The last byte goes unacknowledged and the chip lets go, so the STOP
    // after it finds the data line already high: no stop condition.
    EXPECT_EQ(site.transcriptText(), "S AR:3D A DR:5A A DR:5A N");
}

TEST_F(SimSite, CrosspointWriteSetsPointerThenRegistersWithWrap)
{
    writeTransaction(bus, {0x90, 0x00, 0x0C, 0x00, 0x02});
    writeTransaction(bus, {0x92, 0x01, 0xA1, 0xA2, 0xA3});
    writeTransaction(bus, {0x94, 0x02});

    EXPECT_EQ(site.registers(0x90), (Registers{0x0C, 0x00, 0x02}));
    EXPECT_EQ(site.registers(0x92), (Registers{0xA3, 0xA1, 0xA2}));
    EXPECT_EQ(site.registers(0x94), (Registers{0x00, 0x00, 0x00}));  // pointer only
    EXPECT_EQ(site.registers(0x96), (Registers{0x00, 0x00, 0x00}));
    EXPECT_EQ(site.latch(0x76), 0xFF);
}

TEST_F(SimSite, CrosspointReadsFromThePointerAndAdvances)
{
    site.setRegisters(0x96, {0x11, 0x22, 0x33});
    EXPECT_EQ(readTransaction(bus, 0x97, 2), (Bytes{0x11, 0x22}));  // pointer 0 at power-on

    writeTransaction(bus, {0x96, 0x02});
    site.clearTranscript();
    EXPECT_EQ(readTransaction(bus, 0x97, 4), (Bytes{0x33, 0x11, 0x22, 0x33}));
    EXPECT_EQ(site.transcriptText(), "S AR:4B A DR:33 A DR:11 A DR:22 A DR:33 N");
    EXPECT_EQ(site.registers(0x96), (Registers{0x11, 0x22, 0x33}));
}

// Probes every address byte as the panel's address scan does: after an
// acknowledged read address, one byte without acknowledge lets the chip go.
std::vector<int> acknowledgedAddresses(Bus& bus)
{
    std::vector<int> found;
    for (int address = 0; address <= 0xFF; ++address) {
        bus.start();
        if (bus.writeByte(static_cast<std::uint8_t>(address))) {
            found.push_back(address);
            if (address & 1)
                bus.readByte(Acknowledge::no);
        }
        bus.idle();
    }
    return found;
}

TEST_F(SimSite, EveryChipAnswersItsWriteAndReadAddressAndNothingElse)
{
    EXPECT_EQ(acknowledgedAddresses(bus),
              (std::vector<int>{0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x90, 0x91, 0x92, 0x93,
                                0x94, 0x95, 0x96, 0x97}));
}

TEST_F(SimSite, RemovedChipGivesNoAcknowledge)
{
    site.removeChip(0x78);
    site.removeChip(0x94);

    EXPECT_EQ(writeTransaction(bus, {0x78, 0x10}), (Acks{false, false}));
    EXPECT_EQ(site.latch(0x78), 0xFF);
    EXPECT_EQ(site.transcriptText(), "S AW:3C N DW:10 N P");
    EXPECT_EQ(acknowledgedAddresses(bus),
              (std::vector<int>{0x76, 0x77, 0x7A, 0x7B, 0x90, 0x91, 0x92, 0x93, 0x96, 0x97}));
}

TEST_F(SimSite, DataHeldLowLooksLikeAnAcknowledgeFromEveryAddressAndReadsZero)
{
    site.holdDataLow(true);

    EXPECT_EQ(writeTransaction(bus, {0x50, 0x76, 0x10}), (Acks{true, true, true}));
    EXPECT_EQ(readTransaction(bus, 0x77, 1), Bytes{0x00});
    EXPECT_FALSE(site.dataLine());
    EXPECT_EQ(site.latch(0x76), 0xFF);
    // The line fell while the clock was high, one start condition; from then
    // on every bit reads 0 and no stop condition can come.
    EXPECT_EQ(site.transcriptText(), "S AW:00 A DW:00 A DW:00 A DW:00 A DW:00 A");

    site.holdDataLow(false);
    bus.idle();
    EXPECT_EQ(writeTransaction(bus, {0x76, 0x10}), (Acks{true, true}));
    EXPECT_EQ(site.latch(0x76), 0x10);
}

// A chip that acknowledged its read address is a transmitter: when the
// acknowledge clock falls it puts its first bit on the data line.
TEST_F(SimSite, ChipSendingZeroAfterItsReadAddressBlocksTheStop)
{
    ASSERT_EQ(site.registers(0x90)[0], 0x00);

    bus.start();
    EXPECT_TRUE(bus.writeByte(0x91));
    bus.idle();

    EXPECT_FALSE(site.dataLine());
    EXPECT_EQ(site.transcriptText(), "S AR:48 A");  // no stop condition

    // The next transaction has no start condition and collides with the
    // chip's data: the port chip never sees it.
    writeTransaction(bus, {0x76, 0x10});
    EXPECT_EQ(site.latch(0x76), 0xFF);
}

TEST_F(SimSite, ReadingOneByteWithoutAcknowledgeLetsTheChipGo)
{
    bus.start();
    EXPECT_TRUE(bus.writeByte(0x91));
    EXPECT_EQ(bus.readByte(Acknowledge::no), 0x00);
    bus.idle();

    EXPECT_TRUE(site.dataLine());
    EXPECT_EQ(writeTransaction(bus, {0x76, 0x10}), (Acks{true, true}));
    EXPECT_EQ(site.latch(0x76), 0x10);
    EXPECT_EQ(site.transcriptText(), "S AR:48 A DR:00 N Sr AW:3B A DW:10 A P");
    EXPECT_EQ(site.transactions(), 2);
}

TEST_F(SimSite, StatusByteCarriesTheInvertedDataLineAndAClearDsrBit)
{
    EXPECT_EQ(bus.status(), 0x00);
    EXPECT_TRUE(bus.cardPresent());  // DSR is not wired

    bus.setData(false);
    EXPECT_EQ(bus.status(), modem_status::dcd);
    bus.setData(true);
    site.holdDataLow(true);
    EXPECT_EQ(bus.status(), modem_status::dcd);
    EXPECT_TRUE(bus.cardPresent());
}

TEST_F(SimSite, CountsEveryLineAccessAndWait)
{
    const sim::Site::Counts before = site.counts();
    writeTransaction(bus, {0x76, 0x10});
    const sim::Site::Counts after = site.counts();

    // START 2 + two byte writes 2 x 28 + STOP 2 updates; one sample per byte.
    EXPECT_EQ(after.controlUpdates - before.controlUpdates, 60u);
    EXPECT_EQ(after.statusReads - before.statusReads, 2u);
    EXPECT_EQ(after.waits - before.waits, 56u);
    EXPECT_EQ(after.waitCounts - before.waitCounts, 56u * 3);
}

}  // namespace
}  // namespace serbus
