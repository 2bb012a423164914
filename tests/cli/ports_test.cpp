// serbus ports: each COM name's device, where it came from and its state,
// against folders of the test's own; then the adapters.

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

#include <sstream>

#include "busy_folders.h"
#include "cli_fixture.h"
#include "com_ports.h"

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
    dir.write("dev/ttyUSB0", "");
    const std::string byId = dir.link("by-id/usb-FTDI_FT232R_A1-if00-port0", dir.path("dev/ttyUSB0"));

    std::ostringstream out, err;
    std::istringstream in;
    testing::internal::CaptureStderr();
    const int code = cli::runPorts({out, err, in, false}, {dir.path("by-id"), dir.path("dev")});
    const std::string warnings = testing::internal::GetCapturedStderr();

    EXPECT_EQ(code, 0);
    std::istringstream lines(out.str());
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(lines, line);)
        rows.push_back(wordsOf(line));
    ASSERT_EQ(rows.size(), 8u) << out.str();
    using Words = std::vector<std::string>;
    EXPECT_EQ(rows[0], (Words{"COM1", "sim", "environment", "SERBUS_COM1", "free", "(simulated", "site)"}));
    EXPECT_EQ(rows[1], (Words{"COM2", "/dev/null", "file", user + ":1", "busy:", "pid", "4242", "(kontra)"}));
    EXPECT_EQ(rows[2], (Words{"COM3", "/dev/zero", "file", system + ":2", "no", "UART", "behind", "this", "port"}));
    EXPECT_EQ((std::vector<std::string>(rows[3].begin(), rows[3].begin() + 3)),
              (std::vector<std::string>{"COM4", "/dev/ttyS3", "default"}));
    EXPECT_EQ(rows[4], std::vector<std::string>{});
    EXPECT_EQ(rows[5], (std::vector<std::string>{"serial", "adapters:"}));
    EXPECT_EQ(rows[6], (std::vector<std::string>{byId, "->", dir.path("dev/ttyUSB0")}));
    EXPECT_EQ(rows[7], (std::vector<std::string>{dir.path("dev/ttyUSB0")}));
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
    EXPECT_EQ(cli::runPorts({out, err, in, false}, {dir.path("by-id"), dir.path("dev")}), 0);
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

}  // namespace
