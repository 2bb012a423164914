// Every kind of bad input: one line on stderr naming what is wrong, exit 2,
// and nothing on the bus.  COM3 stands for a port that does not exist: a
// run that looked at it would end with 3, not 2.

#include "cli_fixture.h"

namespace {

class BadInput : public OnSite {
protected:
    serbus::sim::Site com3Site;
    AttachedPort com3{0x3E8, com3Site};
};

TEST_F(BadInput, IsOneLineNamingItExitTwoAndNothingOnTheBus)
{
    struct Case {
        std::vector<std::string> args;
        std::string named;
    };
    const Case cases[] = {
        {{}, "no command given"},
        {{"frob", "COM3"}, "unknown command 'frob'"},
        {{"frob\x1b[2J", "COM3"}, "unknown command 'frob\\x1b[2J'"},
        {{"--frob", "detect", "COM3"}, "unknown option '--frob'"},
        {{"detect", "-x", "COM3"}, "unknown option '-x'"},
        {{"--yes=1", "detect", "COM3"}, "option --yes takes no value"},
        {{"detect"}, "detect needs a PORT"},
        {{"detect", "COM5"}, "port 'COM5' is none of"},
        {{"detect", "ttyUSB0"}, "port 'ttyUSB0' is none of"},
        {{"detect", "COM3", "0x10"}, "detect takes only a PORT, not '0x10'"},
        {{"detect", "COM3", "a\nb"}, "detect takes only a PORT, not 'a\\nb'"},
        {{"ports", "COM3"}, "ports takes no argument, not 'COM3'"},
        {{"--bytes", "check", "COM3"}, "--bytes belongs to detect"},
        {{"detect", "COM3", "-d"}, "option -d (--delay) needs a value"},
        {{"-d", "0", "detect", "COM3"}, "delay '0' out of range"},
        {{"-d", "65536", "detect", "COM3"}, "delay '65536' out of range"},
        {{"-d", "5x", "detect", "COM3"}, "delay '5x' is not a number"},
        {{"-d", "-1", "detect", "COM3"}, "delay '-1' is not a number"},
        {{"-d", "99999999999999999999", "detect", "COM3"}, "delay '99999999999999999999' out of range"},
        {{"-y", "transfer", "COM3"}, "transfer needs at least one message"},
        {{"-y", "transfer", "COM3", "x1@0x3b"}, "'x1@0x3b' is not a message"},
        {{"-y", "transfer", "COM3", "w1@"}, "'w1@' is not a message"},
        {{"-y", "transfer", "COM3", "r1@0x3b", "5"}, "'5' is not a message"},
        {{"-y", "transfer", "COM3", "w0@0x3b"}, "length in 'w0@0x3b' out of range (1 to 255)"},
        {{"-y", "transfer", "COM3", "r256@0x3b"}, "length in 'r256@0x3b' out of range"},
        {{"-y", "transfer", "COM3", "r1@0x07"}, "address in 'r1@0x07' out of range (0x08 to 0x77; -a allows"},
        {{"-y", "transfer", "COM3", "r1@0x78"}, "address in 'r1@0x78' out of range"},
        {{"-y", "-a", "transfer", "COM3", "r1@0x80"}, "address in 'r1@0x80' out of range (0x00 to 0x7f)"},
        {{"-y", "transfer", "COM3", "w2@0x3b", "1"}, "message 1 'w2@0x3b' needs 2 bytes, got 1"},
        {{"-y", "transfer", "COM3", "w2@0x3b", "1", "r1@0x3b"}, "message 1 'w2@0x3b' needs 2 bytes, got 1"},
        {{"-y", "transfer", "COM3", "w1@0x3b", "1", "2"}, "message 1 takes 1 byte: '2' is one too many"},
        {{"-y", "transfer", "COM3", "w1@0x3b", "256"}, "byte '256' of message 1 is not a number from 0 to 255"},
        {{"-y", "transfer", "COM3", "w1@0x3b", "0x"}, "byte '0x' of message 1 is not"},
        {{"-y", "transfer", "COM3", "w1@0x3b", "09"}, "byte '09' of message 1 is not"},
        {{"-y", "transfer", "COM3", "w1@0x3b", "+1"}, "byte '+1' of message 1 is not"},
        {{"-y", "transfer", "COM3", "w1@0x3b", " 1"}, "byte ' 1' of message 1 is not"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& a : c.args)
            shown += a + " ";
        SCOPED_TRACE(shown);
        const Outcome run = runSerbus(c.args);
        EXPECT_EQ(run.code, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.find("serbus: " + c.named), 0u) << run.err;
        EXPECT_TRUE(run.err.ends_with("; see serbus --help\n")) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(com3Site.counts().controlUpdates + com3Site.counts().statusReads, 0u);
        EXPECT_EQ(site.counts().controlUpdates + site.counts().statusReads, 0u);
    }
}

TEST_F(BadInput, OptionsMayStandAnywhereAndNumbersAreInCNotation)
{
    const Outcome run = runSerbus({"transfer", "sim", "w3@59", "0x10", "020", "16", "--yes", "-d", "0x1F5"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(site.transcriptText(), "S AW:3B A DW:10 A DW:10 A DW:10 A P");
}

TEST_F(BadInput, ATransferWithoutTerminalOrYesIsRefusedBeforeThePort)
{
    const Outcome run = runSerbus({"transfer", "COM3", "r1@0x3b"});
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.err, "serbus: transfer asks before it sends, and stdin is no terminal: give -y to send unasked\n");
    EXPECT_EQ(com3Site.counts().controlUpdates, 0u);
}

TEST(HelpAndVersion, NeedNoPort)
{
    const Outcome help = runSerbus({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("Exit codes: 0 done; 1 the bus said no"), std::string::npos);
    const Outcome version = runSerbus({"detect", "COM3", "-V"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, "serbus " SERBUS_VERSION "\n");
}

}  // namespace
