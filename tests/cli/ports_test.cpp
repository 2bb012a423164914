// serbus ports: each COM name's device, where it came from and its state,
// against folders of the test's own; then the adapters with their drivers.

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

#include <clocale>
#include <cwchar>
#include <sstream>

#include "busy_folders.h"
#include "cli_fixture.h"
#include "ports.h"
#include "sim/adapter.h"
#include "com_ports.h"
#include "fake_sysfs.h"
#include "no_real_ports.h"
#include "status_wait.h"

namespace {

std::vector<std::string> wordsOf(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

TEST(Ports, ShowsEachComNameItsOriginAndStateThenTheAdapters)
{
    const BusyTestFolders dir;
    dir.link("proc/4242/fd/3", "/dev/null");
    dir.write("proc/4242/comm", "kontra\n");
    dir.write("sys/zero/type", "0\n");
    setenv("SERBUS_COM1", "sim", 1);
    for (int com = 2; com <= 4; ++com)
        unsetenv(comports::environmentVariable(com).c_str());
    setenv("XDG_CONFIG_HOME", dir.path("config").c_str(), 1);
    const std::string user = dir.write("config/serbus/ports.conf", "COM2 = /dev/null  # the mast\nCOM5 = /dev/x\n");
    const std::string system = dir.write("etc/ports.conf", "COM2 = /dev/ttyUSB5\nCOM3 = /dev/zero\n");
    setenv("SERBUS_SYSTEM_PORTS_CONF", system.c_str(), 1);
    comports::forgetConfigurationForTesting();
    FakeSysfs sys(dir, "sysfs");
    sys.usbSerial("ttyUSB0", "1-2", "ftdi_sio", {"FTDI", "FT232R USB UART", "A10KZ3QX"});
    sys.usbSerial("ttyUSB1", "1-3", "ch341-uart", {"", "USB Serial", ""});
    sys.acm("ttyACM0", "1-4", {"", "", ""});
    dir.write("dev/ttyUSB2", "");  // a node without its adapter
    const std::string byId = dir.link("by-id/usb-FTDI_FT232R_A1-if00-port0", dir.path("dev/ttyUSB0"));

    std::ostringstream out, err;
    std::istringstream in;
    testing::internal::CaptureStderr();
    const int code = cli::runPorts({out, err, in, false}, {dir.path("by-id"), dir.path("dev"), sys.root()});
    const std::string warnings = testing::internal::GetCapturedStderr();

    EXPECT_EQ(code, 0);
    std::istringstream lines(out.str());
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(lines, line);)
        rows.push_back(wordsOf(line));
    ASSERT_EQ(rows.size(), 13u) << out.str();
    using Words = std::vector<std::string>;
    EXPECT_EQ(rows[0], (Words{"COM1", "sim", "environment", "SERBUS_COM1", "free", "(simulated", "site)"}));
    EXPECT_EQ(rows[1], (Words{"COM2", "/dev/null", "file", user + ":1", "busy:", "pid", "4242", "(kontra)"}));
    EXPECT_EQ(rows[2], (Words{"COM3", "/dev/zero", "file", system + ":2", "no", "UART", "behind", "this", "port"}));
    EXPECT_EQ((std::vector<std::string>(rows[3].begin(), rows[3].begin() + 3)),
              (std::vector<std::string>{"COM4", "/dev/ttyS3", "default"}));
    EXPECT_EQ(rows[4], std::vector<std::string>{});
    EXPECT_EQ(rows[5], (std::vector<std::string>{"serial", "adapters:"}));
    const Words ftdi{"ftdi_sio", "live", "status", "FTDI", "FT232R", "USB", "UART,", "serial", "A10KZ3QX"};
    const auto adapter = [&](Words words, const Words& driver) {
        words.insert(words.end(), driver.begin(), driver.end());
        return words;
    };
    EXPECT_EQ(rows[6], adapter({byId, "->", dir.path("dev/ttyUSB0")}, ftdi));
    EXPECT_EQ(rows[7], adapter({dir.path("dev/ttyACM0")}, {"cdc_acm", "cached", "status"}));
    EXPECT_EQ(rows[8], adapter({dir.path("dev/ttyUSB0")}, ftdi));
    EXPECT_EQ(rows[9], adapter({dir.path("dev/ttyUSB1")}, {"ch341-uart", "cached", "status", "USB", "Serial"}));
    EXPECT_EQ(rows[10], adapter({dir.path("dev/ttyUSB2")}, {"-", "status", "unknown"}));
    EXPECT_EQ(rows[11].front(), "live:");
    EXPECT_EQ(warnings, std::string(program_invocation_short_name) + ": warning: " + user
                            + ":2: unknown name \"COM5\" (COM1 to COM4), ignored\n");

    comports::forgetConfigurationForTesting();
}

// Outside text (a device name, an adapter's link) cannot drive the terminal.
TEST(Ports, ShowsControlCharactersInNamesEscaped)
{
    const BusyTestFolders dir;
    setenv("SERBUS_COM1", "/nonexistent/tty\x1b[2J", 1);
    dir.write("dev/ttyUSB0", "");
    dir.link("by-id/usb-\x1b]0;title\x07-port0", dir.path("dev/ttyUSB0"));
    std::ostringstream out, err;
    std::istringstream in;
    EXPECT_EQ(cli::runPorts({out, err, in, false}, {dir.path("by-id"), dir.path("dev"), dir.path("sysfs")}), 0);
    EXPECT_TRUE(out.str().starts_with("COM1  /nonexistent/tty\\x1b[2J ")) << out.str();
    EXPECT_NE(out.str().find("by-id/usb-\\x1b]0;title\\x07-port0 -> "), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find('\x1b'), std::string::npos);
}

// Joining a group helps only where the group may read and write the device.
TEST(Ports, AdvisesJoiningTheGroupOnlyWhereItMayReadAndWrite)
{
    const ScratchFolder dir;
    const std::string device = dir.write("ttyUSB0", "");
    struct stat node {};
    ASSERT_EQ(stat(device.c_str(), &node), 0);
    const group* owner = getgrgid(node.st_gid);
    ASSERT_NE(owner, nullptr);
    const passwd* user = getpwuid(node.st_uid);
    ASSERT_NE(user, nullptr);
    const std::string join = std::string("no permission (join the group ") + owner->gr_name;
    const std::string onlyOwner =
        std::string("no permission (only its owner ") + user->pw_name + " may read and write it)";
    struct Case {
        mode_t mode;
        std::string advice;
    };
    const Case cases[] = {{0660, join}, {0640, onlyOwner}, {0600, onlyOwner}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(chmod(device.c_str(), c.mode), 0);
        const std::string said = cli::describeCondition({portbusy::Condition::noPermission, {}}, device);
        EXPECT_TRUE(said.starts_with(c.advice)) << said;
    }
}

// A wait the configuration fixes goes with its port: shown by ports, and
// set beside the device for the library; a device named outright is
// measured.
TEST(Ports, AFixedStatusWaitIsShownAndHandedOnWithItsPort)
{
    const BusyTestFolders dir;
    for (int com = 1; com <= 4; ++com) {
        unsetenv(comports::environmentVariable(com).c_str());
        unsetenv(comports::statusWaitVariable(com).c_str());
    }
    setenv("XDG_CONFIG_HOME", dir.path("config").c_str(), 1);
    const std::string user = dir.write("config/serbus/ports.conf", "COM2 = /dev/null\nCOM2 status-wait = 12.5 ms\n");
    setenv("SERBUS_SYSTEM_PORTS_CONF", dir.path("etc/ports.conf").c_str(), 1);
    const ScopedComDevice com3(3, "/nonexistent/x");
    setenv("SERBUS_COM3_STATUS_WAIT", "soon", 1);
    comports::forgetConfigurationForTesting();

    std::ostringstream out, err;
    std::istringstream in;
    testing::internal::CaptureStderr();
    EXPECT_EQ(cli::runPorts({out, err, in, false}, {dir.path("by-id"), dir.path("dev"), dir.path("sysfs")}), 0);
    const std::string warned = testing::internal::GetCapturedStderr();
    std::istringstream lines(out.str());
    std::string com2;
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("COM2"))
            com2 = line;
    EXPECT_TRUE(com2.ends_with("  status wait 12500us from " + user + ":2")) << com2;
    EXPECT_EQ(warned, std::string(program_invocation_short_name)
                          + ": warning: SERBUS_COM3_STATUS_WAIT=soon is no time from 0 to 1000 ms such as 12ms, "
                            "ignored\n");

    const cli::Port chosen = cli::choosePort("COM2");
    comports::handDeviceToLibrary(chosen.com, chosen.device, chosen.statusWaitNs);
    EXPECT_EQ(chosen.statusWaitNs, 12'500'000);
    EXPECT_STREQ(std::getenv("SERBUS_COM2_STATUS_WAIT"), "12500us");
    setenv("SERBUS_COM1_STATUS_WAIT", "5ms", 1);
    const cli::Port named = cli::choosePort("/dev/ttyUSB0");
    comports::handDeviceToLibrary(named.com, named.device, named.statusWaitNs);
    EXPECT_EQ(named.statusWaitNs, std::nullopt);
    EXPECT_EQ(std::getenv("SERBUS_COM1_STATUS_WAIT"), nullptr);

    for (int com = 1; com <= 4; ++com)
        unsetenv(comports::statusWaitVariable(com).c_str());
    comports::forgetConfigurationForTesting();
}

// check shows what the library measured and the wait the bus makes: the
// configured one where it is longer, the measured one where it is not.  The
// adapter behind COM3 runs on its own clock, given the configured wait as
// the library would take it from SERBUS_COM3_STATUS_WAIT.
TEST(Ports, CheckNamesTheWaitTheBusUsesAndWhereItComesFrom)
{
    const ScopedComDevice com3(3, "sim:change=0.1ms,cached=4ms");
    const struct {
        const char* configured;
        std::int64_t configuredNs;
        const char* waitLine;
    } table[] = {
        {"20ms", 20'000'000, "\nstatus wait:                             20 ms after each line change: the configured "
                             "wait, longer than the measured one\n"},
        {"1ms", 1'000'000, " after each line change: the longest delay and half again\n"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.configured);
        setenv("SERBUS_COM3_STATUS_WAIT", row.configured, 1);
        serbus::sim::AdapterLines adapter({.changeNs = 100'000, .refreshNs = 4'000'000},
                                          serbus::sim::ModelTime::virtualOnly, {}, row.configuredNs);
        const AttachedPort attached(0x3E8, adapter);
        const Outcome run = runSerbus({"check", "COM3"});
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_NE(run.out.find("status delay:                            cached"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(row.waitLine), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(std::string("\nconfigured status wait:                  ")
                               + (row.configuredNs == 1'000'000 ? "1.00 ms" : "20 ms") + ", the least the bus waits\n"),
                  std::string::npos)
            << run.out;
    }
    unsetenv("SERBUS_COM3_STATUS_WAIT");
    serbus::sim::AdapterLines adapter({.changeNs = 100'000, .refreshNs = 4'000'000},
                                      serbus::sim::ModelTime::virtualOnly);
    const AttachedPort attached(0x3E8, adapter);
    EXPECT_EQ(runSerbus({"check", "COM3"}).out.find("configured"), std::string::npos);
}

// Where each line's cells after the first begin, in terminal cells.
std::vector<int> columnStarts(const std::string& line)
{
    std::vector<wchar_t> wide(line.size() + 1);
    const std::size_t n = std::mbstowcs(wide.data(), line.c_str(), wide.size());
    EXPECT_NE(n, static_cast<std::size_t>(-1)) << line;
    std::vector<int> starts;
    for (std::size_t i = 2; i < n; ++i)
        if (wide[i - 2] == L' ' && wide[i - 1] == L' ' && wide[i] != L' ')
            starts.push_back(wcswidth(wide.data(), i));
    return starts;
}

TEST(Ports, ColumnsStayAlignedWhatTheNamesAreWrittenIn)
{
    const BusyTestFolders dir;
    const std::string saved = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_TRUE(std::setlocale(LC_CTYPE, "C.UTF-8"));
    const ScopedComDevice com1(1, "/nonexistent/Gerät-e\xcc\x81");  // e and a combining accent: one cell
    const ScopedComDevice com2(2, "/nonexistent/串口");             // two characters of two cells each
    const ScopedComDevice com3(3, "/nonexistent/plain");
    const ScopedComDevice com4(4, "sim");
    FakeSysfs sys(dir, "sysfs");
    sys.usbSerial("ttyUSB0", "1-2", "ch341-uart", {"", "USB Serial", ""});
    sys.usbSerial("ttyUSB1", "1-3", "ftdi_sio", {"FTDI", "FT232R USB UART", "A10KZ3QX"});
    dir.link("by-id/usb-Bürkert_串口_Wandler-if00-port0", dir.path("dev/ttyUSB0"));

    std::ostringstream out, err;
    std::istringstream in;
    EXPECT_EQ(cli::runPorts({out, err, in, false}, {dir.path("by-id"), dir.path("dev"), sys.root()}), 0);
    std::istringstream lines(out.str());
    std::vector<std::vector<int>> ports, adapters;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("COM"))
            ports.push_back(columnStarts(line));
        else if (line.starts_with("  "))
            adapters.push_back(columnStarts(line));
    }
    ASSERT_EQ(ports.size(), 4u) << out.str();
    ASSERT_EQ(adapters.size(), 3u) << out.str();
    for (const auto& starts : ports)
        EXPECT_EQ(starts, ports[0]) << out.str();
    for (const auto& starts : adapters)
        EXPECT_EQ(starts, adapters[0]) << out.str();
    EXPECT_EQ(ports[0].size(), 3u);
    EXPECT_EQ(adapters[0].size(), 4u);

    std::setlocale(LC_CTYPE, saved.c_str());
}

}  // namespace
