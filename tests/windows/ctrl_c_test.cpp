// Ctrl-C while serbus drives the bus, as the console delivers it: the probe or transfer under way ends with its stop, and
// the run exits 130.  The event is sent with GenerateConsoleCtrlEvent from
// inside the port's wait, and the wait holds until the console's handler
// thread has run; so this needs a console, which wine gives a program
// whose terminal is a tty (under_wine.sh --console runs it under script).

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "attached_port.h"
#include "commands.h"
#include "interruption.h"
#include "sim/site.h"

namespace {

constexpr std::uint16_t com1 = 0x3F8;

// The site that sends the console event at its nth wait, and goes on once
// the handler has marked the run.
class CtrlAtWait : public serbus::sim::Site {
public:
    CtrlAtWait(DWORD event, int atWait) : event_(event), atWait_(atWait) {}
    void wait(std::uint32_t counts) override
    {
        Site::wait(counts);
        if (++waits_ != atWait_)
            return;
        if (!GenerateConsoleCtrlEvent(event_, 0))
            return;
        for (int i = 0; i < 5000 && !cli::interruption(); ++i)
            Sleep(1);
    }

private:
    DWORD event_;
    int atWait_;
    int waits_ = 0;
};

struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

Outcome runSerbus(std::vector<std::string> args)
{
    args.insert(args.begin(), "serbus");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    std::ostringstream out, err;
    std::istringstream in;
    const cli::Console console{out, err, in, false};
    cli::catchTerminationSignals();
    const int code = cli::run(static_cast<int>(argv.size()), argv.data(), console);
    return {code, out.str(), err.str()};
}

TEST(CtrlC, EndsTheProbeUnderWayWithItsStopAndTheRunExits130)
{
    ASSERT_NE(GetConsoleWindow(), nullptr) << "no console: run under script(1)";
    CtrlAtWait site(CTRL_C_EVENT, 200);  // in the seventh probe, of 0x0e
    const AttachedPort attached(com1, site);
    const Outcome run = runSerbus({"detect", "sim"});
    EXPECT_EQ(run.code, 130);
    EXPECT_EQ(run.out, "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f\n");
    EXPECT_EQ(run.err, "serbus: interrupted, the probe under way finished\n");
    EXPECT_EQ(site.transactions(), 7);
    EXPECT_TRUE(site.transcriptText().ends_with("S AW:0E N P"));
    EXPECT_TRUE(site.dataLine() && site.clockLine());
}

TEST(CtrlC, ATransferIsFinishedWithItsEnding)
{
    ASSERT_NE(GetConsoleWindow(), nullptr) << "no console: run under script(1)";
    CtrlAtWait site(CTRL_C_EVENT, 10);
    const AttachedPort attached(com1, site);
    const Outcome run = runSerbus({"-y", "transfer", "sim", "w1@0x3b", "0x42", "r1@0x3b"});
    EXPECT_EQ(run.code, 130);
    EXPECT_EQ(site.transcriptText(), "S AW:3B A DW:42 A Sr AR:3B A DR:42 N P");
    EXPECT_EQ(run.out, "0x42\n");
}

}  // namespace
