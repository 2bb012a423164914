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
        {{"check", "COM3", "0x10"}, "check takes only a PORT, not '0x10'"},
        {{"check", "COM3", "a\nb"}, "check takes only a PORT, not 'a\\nb'"},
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
        {{"-y", "transfer", "COM3", "w1@"}, "'w1@' has no address after the '@'"},
        {{"-y", "transfer", "COM3", "w@0x3b"}, "length in 'w@0x3b' is missing"},
        {{"-y", "transfer", "COM3", "wx@0x3b"}, "length in 'wx@0x3b' is not a number"},
        {{"-y", "transfer", "COM3", "r1@zz"}, "address in 'r1@zz' is not a number"},
        {{"-y", "transfer", "COM3", "r1"}, "'r1' has no @ADDRESS, and no message before it to take one from"},
        {{"-y", "transfer", "COM3", "r1@0x3b", "5"}, "'5' is not a message"},
        {{"-y", "transfer", "COM3", "r0@0x3b"},
         "length in 'r0@0x3b' out of range (1 to 255): a read of no byte is refused, as a chip that acknowledged"},
        {{"-y", "transfer", "COM3", "w256@0x3b"}, "length in 'w256@0x3b' out of range (0 to 255)"},
        {{"-y", "transfer", "COM3", "r256@0x3b"}, "length in 'r256@0x3b' out of range (1 to 255)"},
        {{"-y", "transfer", "COM3", "r1@0x07"}, "address in 'r1@0x07' out of range (0x08 to 0x77; -a allows"},
        {{"-y", "transfer", "COM3", "r1@0x78"}, "address in 'r1@0x78' out of range"},
        {{"-y", "-a", "transfer", "COM3", "r1@0x80"}, "address in 'r1@0x80' out of range (0x00 to 0x7f)"},
        {{"-y", "transfer", "COM3", "w0@0x3b", "1"}, "message 1 takes 0 bytes: '1' is one too many"},
        {{"-y", "transfer", "COM3", "w4@0x48", "0x0c+", "5"},
         "message 1 takes 4 bytes, filled by the suffix of '0x0c+': '5' is one too many"},
        {{"-y", "transfer", "COM3", "w2@0x48", "256+"}, "byte '256+' of message 1 is not a number from 0 to 255 followed by +"},
        {{"-y", "transfer", "COM3", "w2@0x48", "+"}, "byte '+' of message 1 is not a number"},
        {{"-y", "transfer", "COM3", "w2@0x48", "1q"}, "byte '1q' of message 1 is not a number"},
        {{"-y", "transfer", "COM3", "w2@0x3b", "1"}, "message 1 'w2@0x3b' needs 2 bytes, got 1"},
        {{"-y", "transfer", "COM3", "w2@0x3b", "1", "r1@0x3b"}, "message 1 'w2@0x3b' needs 2 bytes, got 1"},
        {{"-y", "transfer", "COM3", "w1@0x3b", "1", "2"}, "message 1 takes 1 byte: '2' is one too many"},
        {{"-y", "transfer", "COM3", "w1@0x3b", "256"}, "byte '256' of message 1 is not a number from 0 to 255"},
        {{"-y", "transfer", "COM3", "w1@0x3b", "0x"}, "byte '0x' of message 1 is not"},
        {{"-y", "transfer", "COM3", "w1@0x3b", "09"}, "byte '09' of message 1 is not"},
        {{"-y", "transfer", "COM3", "w1@0x3b", "+1"}, "byte '+1' of message 1 is not"},
        {{"-y", "transfer", "COM3", "w1@0x3b", " 1"}, "byte ' 1' of message 1 is not"},
        {{"detect", "COM3", "0x10"}, "detect takes FIRST and LAST together, not only '0x10'"},
        {{"detect", "COM3", "0x10", "0x20", "0x30"}, "detect takes a PORT and at most FIRST LAST, not also '0x30'"},
        {{"detect", "COM3", "0x03", "0x10"}, "first address '0x03' out of range (0x08 to 0x77; -a allows 0x00"},
        {{"detect", "COM3", "0x10", "0x78"}, "last address '0x78' out of range (0x08 to 0x77;"},
        {{"-a", "detect", "COM3", "0", "0x80"}, "last address '0x80' out of range (0x00 to 0x7f)"},
        {{"detect", "COM3", "first", "0x10"}, "first address 'first' is not a number"},
        {{"detect", "COM3", "0x20", "0x10"}, "last address 0x10 comes before the first, 0x20"},
        {{"-q", "-r", "detect", "COM3"}, "-q and -r exclude each other"},
        {{"-r", "-y", "transfer", "COM3", "r1@0x3b"}, "-q and -r belong to detect"},
        {{"--bytes", "detect", "COM3", "0x10", "0x20"}, "--bytes probes every address byte: no range"},
        {{"--bytes", "-q", "detect", "COM3"}, "--bytes probes every address byte as the panel's scan does: no -q"},
        {{"-y", "get", "COM3"}, "get needs a CHIP after the port"},
        {{"-y", "set", "COM3", "0x3d"}, "set needs a CHIP and a VALUE after the port"},
        {{"-y", "get", "COM3", "0x3d", "1", "2"}, "get takes CHIP [REGISTER], not also '2'"},
        {{"-y", "set", "COM3", "0x3d", "1", "2", "3"}, "set takes CHIP [REGISTER] VALUE, not also '3'"},
        {{"-y", "get", "COM3", "0x80"}, "chip address '0x80' out of range (0x08 to 0x77; -a allows"},
        {{"-y", "get", "COM3", "0x3d", "reg"}, "register 'reg' is not a number from 0 to 255"},
        {{"-y", "set", "COM3", "0x3d", "256"}, "value '256' is not a number from 0 to 255"},
        {{"-y", "-m", "0", "set", "COM3", "0x3d", "1"}, "mask '0' changes no bit"},
        {{"-y", "--mask=0x100", "set", "COM3", "0x3d", "1"}, "mask '0x100' is not a number from 0 to 255"},
        {{"-y", "set", "COM3", "0x3d", "1", "-m"}, "option -m (--mask) needs a value"},
        {{"-y", "-m", "1", "get", "COM3", "0x3d"}, "-m (--mask) belongs to set"},
        {{"-v", "detect", "COM3"}, "-v (--verbose) belongs to transfer, get and set"},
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

TEST_F(BadInput, ACommandThatAsksIsRefusedBeforeThePortWithoutTerminalOrYes)
{
    for (const std::vector<std::string>& args : {std::vector<std::string>{"transfer", "COM3", "r1@0x3b"},
                                                {"get", "COM3", "0x3b"},
                                                {"set", "-m", "1", "COM3", "0x3b", "1"}}) {
        SCOPED_TRACE(args[0]);
        const Outcome run = runSerbus(args);
        EXPECT_EQ(run.code, 2);
        EXPECT_EQ(run.err,
                  "serbus: " + args[0] + " asks before it sends, and stdin is no terminal: give -y to send unasked\n");
        EXPECT_EQ(com3Site.counts().controlUpdates, 0u);
    }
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
