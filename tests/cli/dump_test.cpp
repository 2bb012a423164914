// dump on the simulated site: i2cdump's grid of a crosspoint chip, whose
// three registers repeat through the register numbers (the number taken
// modulo 3).

#include "cli_fixture.h"

namespace {

const std::string header = "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f    0123456789abcdef\n";

// The port's waits before a read: the bus ready takes 3; each read START 2,
// two bytes written 52, the repeated start's START 2, the read address 26,
// the byte read 19 and STOP 2 (the WAITs between them are no port waits).
constexpr int waitsBeforeRead(int reads)
{
    return 3 + 103 * reads;
}

using Dump = OnSite;

TEST_F(Dump, PrintsI2cdumpsGridOfEveryRegisterEachReadAsGetReadsIt)
{
    site.setRegisters(0x90, {0x41, 0x7F, 0x00});
    const Outcome run = runSerbus({"-y", "dump", "sim", "0x48"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string row = " 41 7f 00 41 7f 00 41 7f 00 41 7f 00 41 7f 00 41    A?.A?.A?.A?.A?.A\n";
    EXPECT_EQ(firstLines(run.out, 3), header + "00:" + row + "10: 7f 00 41 7f 00 41 7f 00 41 7f 00 41 7f 00 41 7f"
                                                            "    ?.A?.A?.A?.A?.A?\n");
    EXPECT_TRUE(run.out.ends_with("\nf0:" + row)) << run.out;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 17);
    EXPECT_TRUE(site.transcriptText().starts_with("S AW:48 A DW:00 A Sr AR:48 A DR:41 N P S AW:48 A DW:01 A Sr"));
    EXPECT_EQ(site.transactions(), 2 * 256);
}

// Outside the range a cell is blank and its character a space; a row with
// none of the range is left out.
TEST_F(Dump, ARangeLeavesTheOtherCellsBlankAsI2cdumpDoes)
{
    site.setRegisters(0x92, {0x21, 0x80, 0xFF});
    const Outcome run = runSerbus({"-y", "dump", "sim", "0x49", "0x0e", "0x12", "b"});
    EXPECT_EQ(run.code, 0) << run.err;
    const auto blank = [](int cells) { return std::string(3 * cells, ' '); };
    EXPECT_EQ(run.out, header + "00: " + blank(14) + "ff 21 " + "   " + std::string(14, ' ') + ".!\n" + "10: 80 ff 21 "
                           + blank(13) + "   " + "?.!" + std::string(13, ' ') + "\n");
    EXPECT_EQ(site.transactions(), 2 * 5);
}

TEST_F(Dump, AChipThatDoesNotAnswerItsFirstReadIsNotThere)
{
    const Outcome run = runSerbus({"-y", "dump", "sim", "0x4c"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "serbus: no acknowledge from 0x4c (address)\n");
    EXPECT_EQ(site.transcriptText(), "S AW:4C N P");
}

// The chip goes after four registers: the others are XX, as i2cdump shows a
// register it could not read, and the run exits 1.
TEST(DumpOfAChipThatGoes, ShowsTheRegistersNotReadAsXX)
{
    SiteAtWait site(waitsBeforeRead(4), [](serbus::sim::Site& s) { s.removeChip(0x90); });
    site.setRegisters(0x90, {0x41, 0x7F, 0x00});
    const AttachedPort attached(com1, site);
    const Outcome run = runSerbus({"-y", "dump", "sim", "0x48", "0", "0x0f"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, header + "00: 41 7f 00 41 XX XX XX XX XX XX XX XX XX XX XX XX    A?.AXXXXXXXXXXXX\n");
    EXPECT_EQ(run.err, "serbus: no acknowledge from 0x48 at 12 registers of 16 (XX)\n");
}

TEST_F(Signals, DumpFinishesTheReadUnderWayAndKeepsTheRowsDone)
{
    SignalledSite site(SIGINT, waitsBeforeRead(20) + 50);
    const AttachedPort attached(com1, site);
    const Outcome run = runSerbus({"-y", "dump", "sim", "0x48"});
    EXPECT_EQ(run.code, 130);
    EXPECT_EQ(run.out, header + "00: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00    ................\n");
    EXPECT_EQ(run.err, "serbus: interrupted, the read under way finished\n");
    EXPECT_EQ(site.transactions(), 2 * 21);
    EXPECT_TRUE(site.dataLine() && site.clockLine());
}

}  // namespace
