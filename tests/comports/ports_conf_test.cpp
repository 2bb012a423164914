// The configuration file's lines, and every kind of file that is not one.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "open_watch.h"
#include "ports_conf.h"
#include "printable.h"
#include "scratch_folder.h"

namespace {

using comports::parsePortsConf;
using comports::PortsConf;
using comports::readPortsConf;

std::vector<std::string> devices(const PortsConf& conf)
{
    std::vector<std::string> found;
    for (const auto& entry : conf.com)
        found.push_back(entry ? entry->device + "@" + std::to_string(entry->line) : "-");
    return found;
}

TEST(PortsConf, LinesInEveryAllowedForm)
{
    const PortsConf conf = parsePortsConf(
        "# the site's adapters\n"
        "\n"
        "COM1=/dev/ttyUSB0\n"
        "  com2   =   /dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0   # the mast\n"
        "\tCOM3 = sim\t\r\n"
        "COM4 = /dev/ttyACM0#no blank before the comment",
        "ports.conf");
    EXPECT_EQ(devices(conf), (std::vector<std::string>{"/dev/ttyUSB0@3",
                                                        "/dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0@4",
                                                        "sim@5", "/dev/ttyACM0@6"}));
    EXPECT_TRUE(conf.warnings.empty()) << conf.warnings.front();
}

TEST(PortsConf, EachMalformedLineIsOneWarningAndTheRestStillApplies)
{
    struct Case {
        std::string line;
        std::string warning;
    };
    const Case cases[] = {
        {"COM5 = /dev/ttyUSB0", "unknown name \"COM5\" (COM1 to COM4), ignored"},
        {"LPT1 = /dev/lp0", "unknown name \"LPT1\" (COM1 to COM4), ignored"},
        {"= /dev/ttyUSB0", "unknown name \"\" (COM1 to COM4), ignored"},
        {"COM2 =", "COM2 has no device, ignored"},
        {"COM2 = # none", "COM2 has no device, ignored"},
        {"COM2 /dev/ttyUSB0", "expected \"COMn = DEVICE\", ignored"},
        {"COM2 = /dev/ttyUSB0 /dev/ttyUSB1", "junk after the device \"/dev/ttyUSB0 /dev/ttyUSB1\", ignored"},
        {"COM2 = a = b", "junk after the device \"a = b\", ignored"},
        {"COM2 = ttyUSB0", "the device must be an absolute path or sim, not \"ttyUSB0\", ignored"},
        {"COM2 = $(reboot)", "the device must be an absolute path or sim, not \"$(reboot)\", ignored"},
        {std::string("COM2 = /dev/tty\0USB0", 19), "not a line of text, ignored"},
        {"COM2 = /dev/" + std::string(5000, 'x'), "line longer than 4096 characters, ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 40));
        const PortsConf conf = parsePortsConf("COM1 = /dev/ttyUSB1\n" + c.line + "\nCOM3 = sim\n", "/etc/x.conf");
        EXPECT_EQ(devices(conf), (std::vector<std::string>{"/dev/ttyUSB1@1", "-", "sim@3", "-"}));
        EXPECT_EQ(conf.warnings, std::vector<std::string>{"/etc/x.conf:2: " + c.warning});
    }
}

// Outside text in a warning: a crafted file or path cannot drive the
// operator's terminal.
TEST(PortsConf, AWarningShowsControlCharactersEscaped)
{
    struct Case {
        std::string text;
        std::string path;
        std::string warning;
    };
    const Case cases[] = {
        {"COM\x7f" "2 = /dev/ttyUSB0", "p", "p:1: unknown name \"COM\\x7f2\" (COM1 to COM4), ignored"},
        {"COM2 = dev/\xc2\x9b" "2J", "p",
         "p:1: the device must be an absolute path or sim, not \"dev/\\xc2\\x9b2J\", ignored"},
        {"COM5 = sim", "/tmp/\x1b[2J.conf", "/tmp/\\x1b[2J.conf:1: unknown name \"COM5\" (COM1 to COM4), ignored"},
        {"COM2 status-wait = 1\x7fms", "p",
         "p:1: status-wait must be a time from 0 to 1000 ms such as \"12 ms\", not \"1\\x7fms\", ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        EXPECT_EQ(parsePortsConf(c.text, c.path).warnings, std::vector<std::string>{c.warning});
    }
}

TEST(PortsConf, ANameGivenTwiceTakesTheLaterLineWithAWarning)
{
    const PortsConf conf = parsePortsConf("COM2 = /dev/ttyUSB0\nCOM2 = /dev/ttyUSB1\n", "p");
    EXPECT_EQ(devices(conf)[1], "/dev/ttyUSB1@2");
    EXPECT_EQ(conf.warnings, std::vector<std::string>{"p:2: COM2 again: this line replaces line 1"});
}

TEST(PortsConf, ABinaryFileGivesTenWarningsAndACount)
{
    std::string text = "COM1 = sim\n";
    for (int i = 0; i < 500; ++i)
        text += std::string("\x01\x7f\xfe\n", 4);
    const PortsConf conf = parsePortsConf(text, "p");
    EXPECT_EQ(devices(conf)[0], "sim@1");
    ASSERT_EQ(conf.warnings.size(), 11u);
    EXPECT_EQ(conf.warnings[0], "p:2: not a line of text, ignored");
    EXPECT_EQ(conf.warnings[10], "p: 490 more faulty lines ignored");
}

class PortsConfFile : public testing::Test {
protected:
    ScratchFolder dir;
};

TEST_F(PortsConfFile, AnAbsentFileIsNoFault)
{
    for (const std::string& path : {dir.path("none.conf"), dir.write("plain", "") + "/below"}) {
        const PortsConf conf = readPortsConf(path);
        EXPECT_EQ(devices(conf), (std::vector<std::string>{"-", "-", "-", "-"}));
        EXPECT_TRUE(conf.warnings.empty()) << conf.warnings.front();
    }
}

// As editors save it: with a byte-order mark, with CR, LF or CRLF line ends.
TEST_F(PortsConfFile, AByteOrderMarkIsSkippedAndEveryLineEndEndsALine)
{
    const std::string bom = "\xEF\xBB\xBF";
    const std::string files[] = {bom + "COM2 = /dev/ttyUSB0\nCOM3=sim\n", "COM2 = /dev/ttyUSB0\r\nCOM3=sim\r\n",
                                 "COM2 = /dev/ttyUSB0\rCOM3=sim\r", bom + "COM2 = /dev/ttyUSB0\r\nCOM3=sim"};
    for (const std::string& text : files) {
        SCOPED_TRACE(comports::printable(text));
        const PortsConf conf = readPortsConf(dir.write("ports.conf", text));
        EXPECT_EQ(devices(conf), (std::vector<std::string>{"-", "/dev/ttyUSB0@1", "sim@2", "-"}));
        EXPECT_TRUE(conf.warnings.empty()) << conf.warnings.front();
    }
    const PortsConf faulty = parsePortsConf("COM2 = ttyUSB0\rCOM3 = sim\r", "p");
    EXPECT_EQ(faulty.warnings,
              std::vector<std::string>{"p:1: the device must be an absolute path or sim, not \"ttyUSB0\", ignored"});
    // A second mark is part of the line, and its warning shows it.
    const PortsConf twice = parsePortsConf(bom + bom + "COM2 = /dev/ttyUSB0\n", "p");
    ASSERT_EQ(twice.warnings.size(), 1u);
    EXPECT_NE(twice.warnings[0].find("\\xef\\xbb\\xbf"), std::string::npos) << twice.warnings[0];
}

TEST_F(PortsConfFile, WhatIsNoFileIsAWarningAndNeverBlocks)
{
    const std::string fifo = dir.path("fifo.conf");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    dir.link("loop-a", dir.path("loop-b"));
    dir.link("loop-b", dir.path("loop-a"));
    struct Case {
        std::string path;
        std::string warning;
    };
    const Case cases[] = {
        {fifo, fifo + ": is not a regular file, not read"},
        {dir.folder("folder.conf"), dir.path("folder.conf") + ": is a folder, not a file"},
        {"/dev/zero", "/dev/zero: is not a regular file, not read"},
        {dir.path("loop-a"), dir.path("loop-a") + ": cannot be read: Too many levels of symbolic links"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(readPortsConf(c.path).warnings, std::vector<std::string>{c.warning});
    }
}

// A FIFO or a device in the file's place is refused before it is opened.
TEST_F(PortsConfFile, WhatIsNoFileIsNeverOpened)
{
    const std::string fifo = dir.path("fifo.conf");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const OpenWatch watch(fifo);
    ASSERT_TRUE(watch.watching());
    readPortsConf(fifo);
    EXPECT_FALSE(watch.sawOpen());
}

TEST_F(PortsConfFile, AnUnreadableFileIsAWarning)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const std::string file = dir.write("secret.conf", "COM1 = sim\n");
    chmod(file.c_str(), 0);
    EXPECT_EQ(readPortsConf(file).warnings, std::vector<std::string>{file + ": cannot be read: Permission denied"});
}

TEST_F(PortsConfFile, AHugeFileIsReadOnlyToItsFirstMebibyte)
{
    for (const std::string end : {"\n", "\r"}) {
        std::string text = "COM1 = sim" + end;
        while (text.size() < (3u << 20))
            text += "# padding padding padding padding padding padding padding padding" + end;
        const std::string file = dir.write("huge.conf", text + "COM2 = sim" + end);
        const PortsConf conf = readPortsConf(file);
        EXPECT_EQ(devices(conf), (std::vector<std::string>{"sim@1", "-", "-", "-"}));
        EXPECT_EQ(conf.warnings, std::vector<std::string>{file + ": larger than 1 MiB: only its first lines are read"});
    }
}

}  // namespace
