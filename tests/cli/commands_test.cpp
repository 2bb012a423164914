// The commands on the simulated site: what each sends, in the simulator's
// words, what it prints and how it exits.

#include <algorithm>
#include <csignal>
#include <deque>
#include <set>

#include "cli_fixture.h"
#include "interruption.h"
#include "open_watch.h"
#include "pseudo_terminal.h"
#include "platform/spin_wait.h"
#include "serbus.h"
#include "bus.h"
#include "sim/adapter.h"

namespace {

using Detect = OnSite;

TEST_F(Detect, PrintsTheGridOfTheChipsThatAnswer)
{
    const Outcome run = runSerbus({"detect", "sim"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, siteGrid);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(site.transactions(), 0x77 - 0x08 + 1);
    const std::string transcript = site.transcriptText();
    EXPECT_TRUE(transcript.starts_with("S AW:08 N P S AW:09 N P")) << transcript.substr(0, 60);
    EXPECT_NE(transcript.find("P S AW:3B A P S AW:3C A P"), std::string::npos);
}

TEST_F(Detect, AllAddressesAndAMissingChip)
{
    site.removeChip(0x7A);
    const Outcome run = runSerbus({"-a", "detect", "sim"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("\n00: -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- \n"), std::string::npos);
    EXPECT_NE(run.out.find("\n30: -- -- -- -- -- -- -- -- -- -- -- 3b 3c -- -- -- \n"), std::string::npos);
    EXPECT_NE(run.out.find("\n70: -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- \n"), std::string::npos);
    EXPECT_EQ(site.transactions(), 128);
}

TEST_F(Detect, BytesListsEachAnsweringAddressByteInDecimal)
{
    const Outcome run = runSerbus({"detect", "--bytes", "sim"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "118\n119\n120\n121\n122\n123\n144\n145\n146\n147\n148\n149\n150\n151\n");
    EXPECT_EQ(site.transactions(), 255);
    // After an acknowledged read address, one byte read without acknowledge,
    // then a real stop: the data line pulled low while the clock is low.
    EXPECT_NE(site.transcriptText().find("S AR:3B A DR:FF N P S AW:3C A P"), std::string::npos);
    EXPECT_EQ(std::count(site.transcript().begin(), site.transcript().end(), "P"), 255);
}

TEST_F(Detect, ARangeAndEachKindOfProbe)
{
    site.setLatch(0x76, 0x5A);
    struct Case {
        std::vector<std::string> args;
        int transactions;
        std::vector<std::string> inTranscript;
    };
    // i2cdetect's default reads at 0x30-0x37 and 0x50-0x5f, writes elsewhere.
    const Case cases[] = {
        {{"detect", "sim"}, 112, {"S AW:2F N P S AR:30 N P", "S AR:37 N P S AW:38 N P", "S AW:4F N P S AR:50 N P",
                                  "S AR:5F N P S AW:60 N P", "S AW:3B A P"}},
        {{"-q", "detect", "sim"}, 112, {"S AW:30 N P", "S AW:50 N P", "S AW:3B A P"}},
        {{"-r", "detect", "sim"}, 112, {"S AR:08 N P", "S AR:3B A DR:5A N P S AR:3C A DR:FF N P", "S AR:77 N P"}},
        {{"detect", "sim", "0x3b", "0x48"}, 14, {"S AW:3B A P", "S AW:48 A P"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.size() > 2 ? c.args[2] : c.args[0]);
        site.clearTranscript();
        const Outcome run = runSerbus(c.args);
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(site.transactions(), c.transactions);
        for (const std::string& part : c.inTranscript)
            EXPECT_NE(site.transcriptText().find(part), std::string::npos) << part;
    }
    EXPECT_EQ(runSerbus({"-r", "detect", "sim"}).out, siteGrid);
    // Cells outside the range are blank, as i2cdetect leaves them.
    EXPECT_EQ(runSerbus({"detect", "sim", "0x3b", "0x48"}).out,
              "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f\n"
              "00:                                                 \n"
              "10:                                                 \n"
              "20:                                                 \n"
              "30:                                  3b 3c 3d -- -- \n"
              "40: -- -- -- -- -- -- -- -- 48                      \n"
              "50:                                                 \n"
              "60:                                                 \n"
              "70:                                                 \n");
}

TEST_F(Detect, RefusesAHeldDataLineAndSendsNothing)
{
    site.holdDataLow(true);
    site.clearTranscript();
    for (const std::vector<std::string>& args : {std::vector<std::string>{"detect", "sim"},
                                                {"-y", "transfer", "sim", "r1@0x3b"}}) {
        const Outcome run = runSerbus(args);
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "serbus: the data line is held low (try serbus recover)\n");
        EXPECT_EQ(site.transactions(), 0);
    }
}

using Transfer = OnSite;

TEST_F(Transfer, SendsTheMessagesAsOneTransactionAndPrintsTheReads)
{
    site.setRegisters(0x90, {0x21, 0x05, 0x0F});
    struct Case {
        std::vector<std::string> messages;
        std::string transcript;
        std::string out;
    };
    const Case cases[] = {
        {{"w1@0x3b", "0x10", "r1@0x3b"}, "S AW:3B A DW:10 A Sr AR:3B A DR:10 N P", "0x10\n"},
        {{"w1@0x48", "0", "r3@0x48", "r1@0x3c"},
         "S AW:48 A DW:00 A Sr AR:48 A DR:21 A DR:05 A DR:0F N Sr AR:3C A DR:FF N P", "0x21 0x05 0x0f\n0xff\n"},
        {{"w2@0x48", "1", "0x0c"}, "S AW:48 A DW:01 A DW:0C A P", ""},
        // The address carried over from the message before.
        {{"w1@0x3b", "0x10", "r1"}, "S AW:3B A DW:10 A Sr AR:3B A DR:10 N P", "0x10\n"},
        {{"w1@0x48", "1", "r2", "r1@0x3b", "r1"},
         "S AW:48 A DW:01 A Sr AR:48 A DR:0C A DR:0F N Sr AR:3B A DR:10 N Sr AR:3B A DR:10 N P",
         "0x0c 0x0f\n0x10\n0x10\n"},
        // The suffixes fill the message from its last byte given.
        {{"w4@0x48", "0x00", "0x0c+"}, "S AW:48 A DW:00 A DW:0C A DW:0D A DW:0E A P", ""},
        {{"w3@0x3b", "0xfe+"}, "S AW:3B A DW:FE A DW:FF A DW:00 A P", ""},
        {{"w3@0x3b", "1-"}, "S AW:3B A DW:01 A DW:00 A DW:FF A P", ""},
        {{"w3@0x3b", "7=", "w1", "0x10="}, "S AW:3B A DW:07 A DW:07 A DW:07 A Sr AW:3B A DW:10 A P", ""},
        {{"w5@0x3b", "1p"}, "S AW:3B A DW:01 A DW:4E A DW:C4 A DW:D9 A DW:9F A P", ""},
        // The zero-length write: the probe of one chip.
        {{"w0@0x3b"}, "S AW:3B A P", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transcript);
        site.clearTranscript();
        std::vector<std::string> args{"transfer", "-y", "sim"};
        args.insert(args.end(), c.messages.begin(), c.messages.end());
        const Outcome run = runSerbus(args);
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(site.transcriptText(), c.transcript);
        EXPECT_EQ(run.out, c.out);
        EXPECT_TRUE(site.dataLine() && site.clockLine()) << "the bus is left idle";
    }
    EXPECT_EQ(site.latch(0x76), 0x9F);
    EXPECT_EQ(site.registers(0x90)[1], 0x0D);
}

// The p suffix sends i2ctransfer's own sequence: each row as Debian's
// i2ctransfer 4.3 sends it for w8@0x48 SEEDp.  The sequence runs through
// every byte before it repeats, so a full message repeats none.
TEST_F(Transfer, ThePseudoRandomFillIsI2ctransfersSequence)
{
    const std::pair<std::string, std::string> sent[] = {
        {"0x00", "00 50 B0 71 EE 04 58 A0"}, {"0x01", "01 4E C4 D9 9F 23 8A 3D"},
        {"0x10", "10 30 70 F0 F1 EF 02 4C"}, {"0x5a", "5A 9C 29 7E E4 18 20 90"},
        {"0x80", "80 51 AE 85 57 B2 6D 07"}, {"0xff", "FF E3 0A 3C 68 01 4E C4"},
    };
    for (const auto& [seed, bytes] : sent) {
        SCOPED_TRACE(seed);
        site.clearTranscript();
        ASSERT_EQ(runSerbus({"-y", "transfer", "sim", "w8@0x48", seed + "p"}).code, 0);
        std::string expected = "S AW:48 A";
        std::istringstream each(bytes);
        for (std::string b; each >> b;)
            expected += " DW:" + b + " A";
        EXPECT_EQ(site.transcriptText(), expected + " P");
    }
    site.clearTranscript();
    ASSERT_EQ(runSerbus({"-y", "transfer", "sim", "w255@0x3b", "0x5ap"}).code, 0);
    const std::set<std::string> distinct(site.transcript().begin(), site.transcript().end());
    EXPECT_EQ(std::count_if(distinct.begin(), distinct.end(), [](const std::string& t) { return t.starts_with("DW:"); }),
              255);
}

TEST_F(Transfer, VerboseSaysEachMessageAsItIsSent)
{
    const Outcome run = runSerbus({"-y", "-v", "transfer", "sim", "w2@0x3b", "0x10=", "r1", "w0@0x3c"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, "0x10\n");
    EXPECT_EQ(run.err,
              "serbus: message 1: write 2 bytes to 0x3b: 0x10 0x10\n"
              "serbus: message 2: read 1 byte from 0x3b\n"
              "serbus: message 3: write 0 bytes to 0x3c\n");
}

TEST_F(Transfer, AMissingAcknowledgeEndsTheTransactionAtOnce)
{
    site.removeChip(0x78);
    const Outcome run = runSerbus({"transfer", "-y", "sim", "w1@0x3b", "0x55", "r1@0x3c", "w1@0x3d", "1"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "serbus: no acknowledge from 0x3c (message 2, address)\n");
    EXPECT_EQ(site.transcriptText(), "S AW:3B A DW:55 A Sr AR:3C N P");
    EXPECT_EQ(site.latch(0x7A), 0xFF) << "the third message was never sent";

    site.clearTranscript();
    const Outcome probe = runSerbus({"transfer", "-y", "sim", "w0@0x3c"});
    EXPECT_EQ(probe.code, 1);
    EXPECT_EQ(probe.err, "serbus: no acknowledge from 0x3c (message 1, address)\n");
    EXPECT_EQ(site.transcriptText(), "S AW:3C N P");
}

using GetSet = OnSite;

TEST_F(GetSet, ReadAndWriteOneByteAsI2cgetAndI2csetDo)
{
    struct Case {
        std::vector<std::string> args;
        std::string transcript;
        std::string out;
    };
    const Case cases[] = {
        {{"get", "sim", "0x3b"}, "S AR:3B A DR:5A N P", "0x5a\n"},
        {{"get", "sim", "0x48", "1"}, "S AW:48 A DW:01 A Sr AR:48 A DR:05 N P", "0x05\n"},
        {{"set", "sim", "0x3c", "0x42"}, "S AW:3C A DW:42 A P", ""},
        {{"set", "sim", "0x49", "2", "0x0f"}, "S AW:49 A DW:02 A DW:0F A P", ""},
        // -m: the byte read first, only the mask's bits changed, in one run.
        {{"-m", "0x01", "set", "sim", "0x3d", "0x01"}, "S AR:3D A DR:F0 N P S AW:3D A DW:F1 A P", ""},
        {{"set", "--mask", "0x0f", "sim", "0x48", "1", "0xfa"},
         "S AW:48 A DW:01 A Sr AR:48 A DR:05 N P S AW:48 A DW:01 A DW:0A A P", ""},
        // i2cget's and i2cset's letter for the mode they are.
        {{"get", "sim", "0x48", "1", "b"}, "S AW:48 A DW:01 A Sr AR:48 A DR:0A N P", "0x0a\n"},
        {{"set", "sim", "0x49", "2", "0x0f", "b"}, "S AW:49 A DW:02 A DW:0F A P", ""},
        // -r: the byte read back as get reads it, and said in i2cset's words.
        {{"set", "-r", "sim", "0x3c", "0x42"}, "S AW:3C A DW:42 A P S AR:3C A DR:42 N P",
         "Value 0x42 written, readback matched\n"},
        {{"set", "-r", "sim", "0x48", "1", "0x0a"}, "S AW:48 A DW:01 A DW:0A A P S AW:48 A DW:01 A Sr AR:48 A DR:0A N P",
         "Value 0x0a written, readback matched\n"},
        {{"-r", "-m", "0x01", "set", "sim", "0x3d", "1"}, "S AR:3D A DR:F1 N P S AW:3D A DW:F1 A P S AR:3D A DR:F1 N P",
         "Value 0xf1 written, readback matched\n"},
    };
    site.setLatch(0x76, 0x5A);
    site.setLatch(0x7A, 0xF0);
    site.setRegisters(0x90, {0x21, 0x05, 0x0F});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transcript);
        site.clearTranscript();
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "-y");
        const Outcome run = runSerbus(args);
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(site.transcriptText(), c.transcript);
        EXPECT_EQ(run.out, c.out);
    }
    EXPECT_EQ(site.latch(0x78), 0x42);
    EXPECT_EQ(site.registers(0x92)[2], 0x0F);
    EXPECT_EQ(site.latch(0x7A), 0xF1);
    EXPECT_EQ(site.registers(0x90)[1], 0x0A);
}

TEST_F(GetSet, AMissingAcknowledgeNamesTheByteAndWritesNothingMore)
{
    site.removeChip(0x7A);
    struct Case {
        std::vector<std::string> args;
        std::string transcript;
        std::string err;
    };
    const Case cases[] = {
        {{"get", "sim", "0x3d"}, "S AR:3D N P", "serbus: no acknowledge from 0x3d (address)\n"},
        {{"--force", "get", "sim", "0x3d", "1"}, "S AW:3D N P", "serbus: no acknowledge from 0x3d (address)\n"},
        {{"set", "sim", "0x3d", "1"}, "S AW:3D N P", "serbus: no acknowledge from 0x3d (address)\n"},
        {{"-m", "1", "set", "sim", "0x3d", "1"}, "S AR:3D N P", "serbus: no acknowledge from 0x3d (address)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.transcript);
        site.clearTranscript();
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "-y");
        const Outcome run = runSerbus(args);
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(site.transcriptText(), c.transcript);
    }
}

// A port chip has no registers: with --force the register number is sent,
// and becomes its lines.
TEST_F(GetSet, ARegisterFormOnAPortChipIsSentWithForce)
{
    site.setLatch(0x7A, 0xF0);
    const Outcome run = runSerbus({"-y", "--force", "get", "sim", "0x3d", "0x00"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(site.transcriptText(), "S AW:3D A DW:00 A Sr AR:3D A DR:00 N P");
    EXPECT_EQ(run.out, "0x00\n");
}

// An operator who took the panel's address bytes: the address byte of one of
// the site's chips is named after its missing acknowledge.
TEST_F(GetSet, AnAddressByteOfTheSitesChipsIsNamedAfterNoAcknowledge)
{
    const std::string hint = "serbus: 0x76 is the address byte of 0x3b: addresses here are 7-bit, as in i2c-tools\n";
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {{"get", "sim", "0x76"}, "serbus: no acknowledge from 0x76 (address)\n" + hint},
        {{"transfer", "sim", "w1@0x76", "0x10"}, "serbus: no acknowledge from 0x76 (message 1, address)\n" + hint},
        {{"dump", "sim", "0x76"}, "serbus: no acknowledge from 0x76 (address)\n" + hint},
        {{"-a", "set", "sim", "0x7a", "1"},
         "serbus: no acknowledge from 0x7a (address)\nserbus: 0x7a is the address byte of 0x3d: addresses here are "
         "7-bit, as in i2c-tools\n"},
        {{"get", "sim", "0x77"}, "serbus: no acknowledge from 0x77 (address)\n"},
        {{"get", "sim", "0x4c"}, "serbus: no acknowledge from 0x4c (address)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "-y");
        const Outcome run = runSerbus(args);
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.err, c.err);
    }
}

// A chip that stops acknowledging in the middle of a write, scripted: the
// data line reads high at the idle test, then three acknowledges.
class ScriptedLines : public serbus::LineAccess {
public:
    std::deque<bool> readsLow{false, true, true, true};
    std::string steps;

    void setControl(serbus::ModemControl bit, bool set) override
    {
        steps += bit == serbus::ModemControl::dtr ? (set ? "d0 " : "d1 ") : (set ? "c0 " : "c1 ");
    }
    std::uint8_t readStatus() override
    {
        steps += "s ";
        const bool low = !readsLow.empty() && readsLow.front();
        if (!readsLow.empty())
            readsLow.pop_front();
        return low ? 0x80 : 0x00;
    }
    void wait(std::uint32_t) override { steps += "w "; }
};

TEST(TransferByte, AMissingAcknowledgeNamesTheByteAndStopsAtOnce)
{
    ScriptedLines lines;
    const AttachedPort attached(com1, lines);
    const Outcome run = runSerbus({"transfer", "-y", "sim", "w4@0x3b", "1", "2", "3", "4"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, "serbus: no acknowledge from 0x3b (message 1, byte 3)\n");
    // The third byte's acknowledge clock, then STOP: nothing of the fourth.
    EXPECT_TRUE(lines.steps.ends_with("d1 c1 w s c0 d0 w c1 w d1 w ")) << lines.steps;
    EXPECT_EQ(std::count(lines.steps.begin(), lines.steps.end(), 's'), 1 + 4);
}

// A chip whose byte does not keep what was written, scripted: the data line
// high at the idle test, two acknowledges and high after the write's stop,
// one acknowledge, then 0x40 read back, low where the bus holds it before
// the stop (and high after it).
TEST(ReadBack, AMismatchIsSaidAsI2csetSaysItAndExitsOne)
{
    ScriptedLines lines;
    lines.readsLow = {false, true, true, false, true, true, false, true, true, true, true, true, true, true};
    const AttachedPort attached(com1, lines);
    const Outcome run = runSerbus({"-y", "-r", "set", "sim", "0x3b", "0x42"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "Warning - data mismatch - wrote 0x42, read back 0x40\n");
    EXPECT_EQ(run.err, "");
}

TEST(RecoverSteps, AFreeLineGetsNoPulseOnlyTheStop)
{
    ScriptedLines lines;
    lines.readsLow = {false};
    const AttachedPort attached(com1, lines);
    const Outcome run = runSerbus({"recover", "sim"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out,
              "the data line was not held low, so no clock pulse was given; a stop condition ended any transfer "
              "under way\n");
    // The one sample, then clock low, data low (WAIT is no port wait), and
    // the stop: data rising while the clock is high.
    EXPECT_TRUE(lines.steps.ends_with("d1 s c0 d0 c1 w d1 w ")) << lines.steps;
    EXPECT_EQ(std::count(lines.steps.begin(), lines.steps.end(), 's'), 1);
}

using Prompt = OnSite;

TEST_F(Prompt, SaysWhatWillBeSentAndSendsOnlyOnY)
{
    struct Case {
        std::string answer;
        int code;
        bool sent;
    };
    const Case cases[] = {{"y\n", 0, true}, {"Y\n", 0, true}, {"yes\n", 0, true}, {"n\n", 2, false},
                          {"\n", 2, false}, {"", 2, false},     {"sure\n", 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        site.clearTranscript();
        const auto lineChangesBefore = site.counts().controlUpdates;
        const Outcome run = runSerbus({"transfer", "sim", "w2@0x3b", "0x10", "7", "r1@0x3c"}, c.answer, true);
        EXPECT_EQ(run.code, c.code);
        EXPECT_TRUE(run.err.starts_with("serbus: will send on sim, in one transaction:\n"
                                        "  message 1: write 2 bytes to 0x3b: 0x10 0x07\n"
                                        "  message 2: read 1 byte from 0x3c\n"
                                        "Continue? [y/N] "))
            << run.err;
        EXPECT_EQ(site.transactions(), c.sent ? 2 : 0);
        if (!c.sent) {
            EXPECT_TRUE(run.err.ends_with("serbus: nothing sent\n"));
            EXPECT_EQ(site.counts().controlUpdates, lineChangesBefore) << "declined, yet a line changed";
        }
    }
}

TEST_F(Prompt, GetSetAndDumpAskTheSameQuestion)
{
    const std::string portChip = "serbus: 0x3d is a port chip of the relay board: every byte written to it, a "
                                 "register number too, becomes its eight lines\n";
    struct Case {
        std::vector<std::string> args;
        std::string said;
    };
    const Case cases[] = {
        {{"get", "sim", "0x3d"}, "serbus: will read the byte of 0x3d on sim\n"},
        {{"get", "sim", "0x48", "2"}, "serbus: will read register 0x02 of 0x48 on sim\n"},
        {{"set", "sim", "0x3d", "1"}, "serbus: will write 0x01 to 0x3d on sim\n"},
        {{"set", "sim", "0x48", "2", "0x0f"}, "serbus: will write 0x0f to register 0x02 of 0x48 on sim\n"},
        {{"-m", "0x01", "set", "sim", "0x3d", "1"},
         "serbus: will read the byte of 0x3d, set the bits of mask 0x01 as in 0x01 and write it back on sim\n"},
        {{"-r", "set", "sim", "0x48", "2", "0x0f"},
         "serbus: will write 0x0f to register 0x02 of 0x48, then read it back on sim\n"},
        {{"dump", "sim", "0x48", "0x10", "0x1f"},
         "serbus: will read registers 0x10 to 0x1f of 0x48, each its number written first, on sim\n"},
        // On a port chip every byte written is named.
        {{"--force", "get", "sim", "0x3d", "0"},
         "serbus: will write 0x00 (the register number) to 0x3d, then read its byte on sim\n" + portChip},
        {{"--force", "set", "sim", "0x3d", "0", "0x01"},
         "serbus: will write 0x00 (the register number), then 0x01 to 0x3d on sim\n" + portChip},
        {{"--force", "-m", "0x01", "set", "sim", "0x3d", "0", "0x01"},
         "serbus: will write 0x00 (the register number) to 0x3d, then read its byte, set the bits of mask 0x01 as in "
         "0x01 and write 0x00, then that byte to 0x3d on sim\n"
             + portChip},
        {{"--force", "dump", "sim", "0x3d"},
         "serbus: will read registers 0x00 to 0xff of 0x3d, each its number written first, on sim\n" + portChip},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        const auto lineChangesBefore = site.counts().controlUpdates;
        const Outcome declined = runSerbus(c.args, "n\n", true);
        EXPECT_EQ(declined.code, 2);
        EXPECT_EQ(declined.err, c.said + "Continue? [y/N] serbus: nothing sent\n");
        EXPECT_EQ(site.counts().controlUpdates, lineChangesBefore) << "declined, yet a line changed";
        site.clearTranscript();
        const Outcome confirmed = runSerbus(c.args, "y\n", true);
        EXPECT_EQ(confirmed.code, 0) << confirmed.err;
        EXPECT_GT(site.transactions(), 0);
    }
}

// A chip left sending a byte (the master vanished after its read address)
// holds the data line low whenever its bit is 0.
void leaveChipSending(std::uint8_t readAddress)
{
    HITROST(1);
    INIT(com1);
    START(com1);
    PISIBYTE(readAddress, com1);
}

using Recover = OnSite;

TEST_F(Recover, ClocksAChipLeftSendingFreeAndEndsWithAStop)
{
    struct Case {
        const char* what;
        std::uint8_t readAddress;
        int pulses;
    };
    // The bus-ready INIT's clock takes the first bit; each pulse the next; the
    // eighth falling edge of the byte lets the line go.
    const Case cases[] = {{"port chip sending 0x0f", 0x77, 4}, {"crosspoint chip sending 0x00", 0x91, 8}};
    site.setLatch(0x76, 0x0F);
    site.setRegisters(0x90, {0x00, 0x00, 0x00});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        leaveChipSending(c.readAddress);
        ASSERT_FALSE(site.dataLine());
        EXPECT_EQ(runSerbus({"detect", "sim"}).code, 1) << "detect refuses the held line";
        site.clearTranscript();
        const Outcome run = runSerbus({"recover", "sim"});
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.out, "the data line was held low; it reads high after " + std::to_string(c.pulses)
                               + " clock pulses, and a stop condition ended the transfer\n");
        EXPECT_TRUE(site.transcriptText().ends_with("P")) << site.transcriptText();
        EXPECT_TRUE(site.dataLine() && site.clockLine());
        EXPECT_EQ(runSerbus({"detect", "sim"}).out, siteGrid);
    }
}


TEST_F(Recover, ALineHeldLowForGoodFailsAfterNinePulses)
{
    site.holdDataLow(true);
    const Outcome run = runSerbus({"recover", "sim"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("the data line stays low after 9 clock pulses"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("a clock line held low cannot be seen from here"), std::string::npos);
}

// A chip left sending before a cached adapter was opened: the opening finds
// the line held and moves nothing, and recover reads each pulse's result
// right all the same.
TEST(RecoverOnAnAdapter, ClocksAChipFreeThatHeldTheLineWhenTheAdapterWasOpened)
{
    serbus::sim::AdapterLines lines({.changeNs = 100'000, .refreshNs = 4'000'000},
                                    serbus::sim::ModelTime::virtualOnly);
    lines.site().setLatch(0x76, 0x0F);
    serbus::Bus bus{lines.site(), 1};
    bus.idle();
    bus.start();
    bus.writeByte(0x77);
    ASSERT_FALSE(lines.site().dataLine());
    const AttachedPort attached(com1, lines);
    const Outcome run = runSerbus({"recover", "sim:change=0.1ms,cached=4ms"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "the data line was held low; it reads high after 4 clock pulses, and a stop condition "
                       "ended the transfer\n");
}

using Check = OnSite;

TEST_F(Check, PassesOnTheInterfaceAndFailsOnAHeldLine)
{
    Outcome run = runSerbus({"check", "sim"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out,
              "bus idle, the data line reads high:      ok\n"
              "DTR pulls the data line low, reads low:  ok\n"
              "DTR releases the data line, reads high:  ok\n"
              "clock line (RTS):                        not read back on this interface, not tested\n"
              "card present (DSR):                      not wired on this interface, not counted\n"
              "status delay:                            none: the simulated site's ideal port, not measured\n");
    EXPECT_EQ(run.err, "serbus: sim: the interface answers: the data line follows DTR\n");

    site.holdDataLow(true);
    run = runSerbus({"check", "sim"});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.out.find("bus idle, the data line reads high:      FAIL\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "serbus: sim: a chip holds the data line low (try serbus recover), or DCD is miswired\n");
}

// A bare port: nothing on it, and DCD, DSR and CTS asserted, which reads
// as a data line held low; DSR, which the interface does not wire, says
// otherwise.
class BarePort : public serbus::LineAccess {
public:
    void setControl(serbus::ModemControl, bool) override {}
    std::uint8_t readStatus() override { return 0x80 | 0x20 | 0x10; }
    void wait(std::uint32_t) override {}
};

TEST(CheckOnABarePort, SaysThatItLooksLikeAPortWithoutTheInterface)
{
    BarePort bare;
    const AttachedPort attached(com1, bare);
    const Outcome run = runSerbus({"check", "sim"});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.out.starts_with("bus idle, the data line reads high:      FAIL\n")) << run.out;
    EXPECT_EQ(run.err, "serbus: sim: DCD reads the data line low, but DSR is asserted, which the interface never does "
                       "(DSR is not wired on it): this looks like a port without the interface; or else a chip holds "
                       "the data line low (try serbus recover)\n");
}

// Behind models of adapters, in real time as an operator meets them: the
// three steps, how late the status is, and what a status that never
// follows means.  The model's word is what the operator gives; the model
// itself stands behind COM1.
TEST(CheckOnAdapters, SaysHowLateTheStatusIsAndWhatAStatusThatNeverFollowsMeans)
{
    using comports::AdapterModel;
    constexpr std::int64_t ms = 1'000'000;
    const struct {
        const char* word;
        AdapterModel model;
        bool heldLow;
        const char* steps;
        const char* delay;  // the status delay line begins so
        const char* verdict;
    } cases[] = {
        {"sim:change=0.1ms", {.changeNs = ms / 10}, false, "ok ok ok", "", "the interface answers"},
        {"sim:change=0.1ms,cached=4ms", {.changeNs = ms / 10, .refreshNs = 4 * ms}, false, "ok ok ok",
         "cached: the status showed each of ", "the interface answers"},
        {"sim:change=0.1ms,cached=4ms", {.changeNs = ms / 10, .refreshNs = 4 * ms}, true, "FAIL ok FAIL",
         "never follows: DCD reads the data line low all through",
         "a chip holds the data line low (try serbus recover), or DCD is miswired"},
        {"sim:change=0.1ms,never", {.changeNs = ms / 10, .neverChanges = true}, false,
         "not read: the status does not follow not read: the status does not follow not read: the status does not "
         "follow",
         "never follows: DCD reads the data line high all through",
         "the data line does not follow within 2000 ms: no interface on this port, the interface has no power (it "
         "takes +5 V from the unit), or DTR/DCD are not wired; or the adapter never reports its status (the "
         "simulated adapter)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.word) + (c.heldLow ? ", held low" : ""));
        serbus::sim::AdapterLines lines(c.model, serbus::sim::ModelTime::real);
        lines.site().holdDataLow(c.heldLow);
        const AttachedPort attached(com1, lines);
        const Outcome run = runSerbus({"check", c.word});
        std::string steps, delay;
        std::istringstream out(run.out);
        std::string line;
        for (int i = 0; std::getline(out, line); ++i) {
            const std::string result = line.substr(std::min(line.size(), std::size_t{41}));
            if (i < 3)
                steps += (i ? " " : "") + result;
            if (line.starts_with("status delay:"))
                delay = result;
        }
        EXPECT_EQ(steps, c.steps) << run.out;
        EXPECT_TRUE(delay.starts_with(c.delay)) << run.out;
        EXPECT_EQ(run.code, c.steps == std::string("ok ok ok") ? 0 : 1);
        EXPECT_TRUE(run.err.starts_with(std::string("serbus: ") + c.word + ": " + c.verdict)) << run.err;
    }
}

TEST(HeldLow, IsStillRefusedAsHeldLowBehindACachedAdapter)
{
    serbus::sim::AdapterLines lines({.changeNs = 100'000, .refreshNs = 16'000'000},
                                    serbus::sim::ModelTime::virtualOnly);
    lines.site().holdDataLow(true);
    const AttachedPort attached(com1, lines);
    const Outcome run = runSerbus({"detect", "sim:change=0.1ms,cached=16ms"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, "serbus: the data line is held low (try serbus recover)\n");
}

// The other commands refuse a status that never follows, with its reason,
// rather than report an empty bus.
TEST(NeverFollowing, EveryBusCommandRefusesItWithItsReason)
{
    serbus::sim::AdapterLines lines({.neverChanges = true}, serbus::sim::ModelTime::real);
    const AttachedPort attached(com1, lines);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"detect", "sim:never"}, {"detect", "--bytes", "sim:never"},
          {"-y", "transfer", "sim:never", "w1@0x3b", "0x10"}, {"recover", "sim:never"}}) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        const Outcome run = runSerbus(args);
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "serbus: sim:never: the data line does not follow within 2000 ms: no interface on this "
                           "port, the interface has no power (it takes +5 V from the unit), or DTR/DCD are not "
                           "wired; or the adapter never reports its status (the simulated adapter)\n");
    }
}

TEST_F(Signals, DetectFinishesTheProbeUnderWayAndProbesNoFurther)
{
    // The bus ready takes 3 waits, each probe 30: wait 200 falls in the seventh.
    SignalledSite site(SIGINT, 200);
    const AttachedPort attached(com1, site);
    const Outcome run = runSerbus({"detect", "sim"});
    EXPECT_EQ(run.code, 130);
    EXPECT_EQ(run.out, firstLines(siteGrid, 1)) << "the header only: no row was done";
    EXPECT_EQ(run.err, "serbus: interrupted, the probe under way finished\n");
    EXPECT_EQ(site.transactions(), 7);
    EXPECT_TRUE(site.transcriptText().ends_with("S AW:0E N P"));
    EXPECT_TRUE(site.dataLine() && site.clockLine());
}

TEST_F(Signals, DetectKeepsTheRowsFinishedBeforeTheInterrupt)
{
    // Probe 43 (0x32, a read probe) takes waits 1263 to 1292.
    SignalledSite site(SIGINT, 1270);
    const AttachedPort attached(com1, site);
    const Outcome run = runSerbus({"detect", "sim"});
    EXPECT_EQ(run.code, 130);
    // The header and the rows 00, 10 and 20, as the whole scan prints them.
    EXPECT_EQ(run.out, firstLines(siteGrid, 4));
    EXPECT_TRUE(site.transcriptText().ends_with("S AR:32 N P")) << site.transcriptText();
}

TEST_F(Signals, ATransferIsFinishedWithItsEnding)
{
    for (const auto& [signal, code] :
         {std::pair{SIGTERM, 143}, std::pair{SIGHUP, 129}, std::pair{SIGQUIT, 131}, std::pair{SIGPIPE, 141}}) {
        cli::catchTerminationSignals();
        SignalledSite site(signal, 10);
        const AttachedPort attached(com1, site);
        const Outcome run = runSerbus({"-y", "transfer", "sim", "w1@0x3b", "0x42", "r1@0x3b"});
        EXPECT_EQ(run.code, code);
        EXPECT_EQ(site.transcriptText(), "S AW:3B A DW:42 A Sr AR:3B A DR:42 N P");
        EXPECT_EQ(run.out, "0x42\n");
        EXPECT_TRUE(site.dataLine() && site.clockLine());
    }
}

// A signal while the port is made ready (here in the bus ready's INIT, the
// last step of the opening) sends nothing: no transaction is begun.
TEST_F(Signals, ASignalDuringTheOpeningSendsNothing)
{
    SignalledSite site(SIGTERM, 1);
    const AttachedPort attached(com1, site);
    const Outcome run = runSerbus({"-y", "set", "sim", "0x3d", "0x00"});
    EXPECT_EQ(run.code, 143);
    EXPECT_EQ(site.transactions(), 0);
    EXPECT_EQ(site.latch(0x7A), 0xFF);
}

// A terminal's stdin at which the operator presses Ctrl-C: the signal ends
// the read.
class InterruptedRead : public std::streambuf {
    int_type underflow() override
    {
        std::raise(SIGINT);
        return traits_type::eof();
    }
};

// Opening the device raises DTR and RTS, pulling both bus lines low: the
// question comes first, and only an answer of y opens the device (a
// pseudo-terminal here, which the claim then refuses for want of modem
// lines).
TEST_F(Signals, TheQuestionIsAnsweredBeforeTheDeviceIsOpened)
{
    SKIP_WITHOUT_PSEUDO_TERMINALS();
    const PseudoTerminal pty;
    struct Case {
        const char* what;
        std::string answer;
        int code;
        bool opened;
    };
    const Case cases[] = {
        {"declined", "n\n", 2, false}, {"interrupted", "", 130, false}, {"confirmed", "y\n", 3, true}};
    // set -m asks once, before its read.
    const std::vector<std::string> commands[] = {{"transfer", pty.path, "w1@0x3b", "0x10"},
                                                 {"-m", "1", "set", pty.path, "0x3d", "1"}};
    for (const auto& args : commands)
        for (const Case& c : cases) {
            SCOPED_TRACE(args[0] + " " + c.what);
            cli::catchTerminationSignals();
            const OpenWatch watch(pty.path);
            ASSERT_TRUE(watch.watching());
            InterruptedRead interrupted;
            std::istringstream answered(c.answer);
            std::istream interruptedIn(&interrupted);
            std::istream& in = c.code == 130 ? interruptedIn : answered;
            const Outcome run = runSerbus(args, in, true);
            EXPECT_EQ(run.code, c.code) << run.err;
            EXPECT_NE(run.err.find("Continue? [y/N] "), std::string::npos) << run.err;
            EXPECT_EQ(watch.sawOpen(), c.opened);
        }
}

}  // namespace
