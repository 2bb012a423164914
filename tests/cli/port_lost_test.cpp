// An adapter unplugged during a command: the library tells the operation
// in which it found the device gone (errno ENODEV) and reads the port as a
// bus with nothing on it from then on; the command line says that the
// device went away and exits 3, whatever the bus seemed to answer.

#include <cerrno>
#include <functional>

#include "cli_fixture.h"
#include "port.h"
#include "sim/adapter.h"

namespace {

// The simulated site behind an adapter that is unplugged after a number of
// line accesses: from then on no line change reaches the bus and the status
// reads 0x00 (the data line high), as the library's port gone does, and the
// operation that found it gone fails with ENODEV.
class VanishingSite : public serbus::sim::Site {
public:
    explicit VanishingSite(std::uint64_t accessesBeforeVanishing) : left_(accessesBeforeVanishing) {}

    void setControl(serbus::ModemControl bit, bool set) override
    {
        if (stillThere())
            Site::setControl(bit, set);
    }
    std::uint8_t readStatus() override { return stillThere() ? Site::readStatus() : 0x00; }
    int failure() const override { return goneNow_ ? ENODEV : 0; }
    void clearFailure() override { goneNow_ = false; }

    std::uint64_t accesses = 0;

private:
    bool stillThere()
    {
        ++accesses;
        if (left_ == 0) {
            goneNow_ = goneNow_ || !found_;
            found_ = true;
            return false;
        }
        --left_;
        return true;
    }

    std::uint64_t left_;
    bool goneNow_ = false;
    bool found_ = false;
};

const std::string lost =
    "serbus: sim: the device went away during the command (adapter unplugged?): what the bus seemed to answer "
    "means nothing\n";

std::uint64_t accessesOf(const std::vector<std::string>& args)
{
    VanishingSite whole(UINT64_MAX);
    const AttachedPort attached(com1, whole);
    EXPECT_EQ(runSerbus(args).code, 0);
    return whole.accesses;
}

TEST(PortLost, EveryCommandSaysSoAndExitsThree)
{
    struct Case {
        std::vector<std::string> args;
        std::function<std::uint64_t(std::uint64_t whole)> vanishAt;
        std::string out;
    };
    const Case cases[] = {
        // In row 0x30: the rows done before stay, the row under way is not
        // printed, and no further row is probed.
        {{"detect", "sim"}, [](std::uint64_t whole) { return whole * 4 / 10; }, firstLines(siteGrid, 4)},
        {{"detect", "--bytes", "sim"}, [](std::uint64_t whole) { return whole / 10; }, ""},
        // Every message acknowledged and read; gone during the stop.
        {{"-y", "transfer", "sim", "w1@0x3b", "0x10", "r1"}, [](std::uint64_t whole) { return whole - 2; }, ""},
        {{"-y", "transfer", "sim", "w1@0x3b", "0x10", "r1"}, [](std::uint64_t whole) { return whole / 2; }, ""},
        {{"-y", "get", "sim", "0x3b"}, [](std::uint64_t whole) { return whole - 2; }, ""},
        {{"-y", "set", "sim", "0x3b", "1"}, [](std::uint64_t whole) { return whole - 2; }, ""},
        {{"recover", "sim"}, [](std::uint64_t whole) { return whole - 2; }, ""},
        // Gone in the last read of a one-row dump: the row is not printed.
        {{"-y", "dump", "sim", "0x48", "0", "0x0f"}, [](std::uint64_t whole) { return whole - 2; }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const std::uint64_t whole = accessesOf(c.args);
        VanishingSite site(c.vanishAt(whole));
        const AttachedPort attached(com1, site);
        const Outcome run = runSerbus(c.args);
        EXPECT_EQ(run.code, 3);
        EXPECT_EQ(run.out, c.out);
        EXPECT_TRUE(run.err.ends_with(lost)) << run.err;
    }
}

TEST(PortLost, DetectProbesNoFurtherThanTheRowUnderWay)
{
    const std::uint64_t whole = accessesOf({"detect", "sim"});
    VanishingSite site(whole * 4 / 10);
    const AttachedPort attached(com1, site);
    EXPECT_EQ(runSerbus({"detect", "sim"}).code, 3);
    // Rows 0x00 to 0x30 of seven full rows and the eight addresses of 0x00.
    EXPECT_LT(site.accesses, whole * 64 / 112);
}

TEST(PortLost, SetWithAMaskWritesNothingAfterAReadFromAPortGone)
{
    const std::uint64_t read = accessesOf({"-y", "get", "sim", "0x3d"});
    VanishingSite site(read - 2);
    const AttachedPort attached(com1, site);
    const Outcome run = runSerbus({"-y", "-m", "0x01", "set", "sim", "0x3d", "1"});
    EXPECT_EQ(run.code, 3);
    EXPECT_EQ(run.err, lost);
    // Beside the read, only the library's stop after the failure, tried.
    EXPECT_LE(site.accesses, read + 2) << "a write was begun";
}

TEST(PortLost, NamesTheDeviceWithItsControlCharactersEscaped)
{
    cli::Port port;
    port.device = "/dev/ttyUSB\x1b[2J";
    std::ostringstream err;
    EXPECT_EQ(cli::portFailed(port, ENODEV, err), 3);
    EXPECT_TRUE(err.str().starts_with("serbus: /dev/ttyUSB\\x1b[2J: the device went away")) << err.str();
}

TEST(PortLost, APortThatStaysIsNoLoss)
{
    VanishingSite site(UINT64_MAX);
    const AttachedPort attached(com1, site);
    const Outcome run = runSerbus({"check", "sim"});
    EXPECT_EQ(run.code, 0) << run.err;
}

// One request failing once, at every position of set -m's work on the third
// relay chip (0xA5 there, 0xA4 the right write), with each error a USB
// adapter answers a lost request with: the command fails naming the port
// and exits 3, or succeeds with the right byte; never a wrong byte with
// exit 0, never a half-changed byte latched.
TEST(PortFailure, OneRequestFailingAnywhereInSetMaskIsToldOrTheWriteIsRight)
{
    const std::vector<std::string> args{"-y", "set", "-m", "0x01", "sim", "0x3d", "0x00"};
    for (const int error : {ETIMEDOUT, EPROTO, EIO}) {
        SCOPED_TRACE(error);
        int failed = 0, access = 1;
        for (; access < 100'000; ++access) {
            serbus::sim::AdapterLines lines({.changeNs = 1'000'000, .readNs = 1'000'000, .failAccess = access,
                                             .failError = error},
                                            serbus::sim::ModelTime::virtualOnly);
            lines.site().setLatch(0x7A, 0xA5);
            const AttachedPort attached(com1, lines);
            const Outcome run = runSerbus(args);
            const std::uint8_t latched = lines.site().latch(0x7A);
            if (run.code == 0) {
                EXPECT_EQ(latched, 0xA4) << access;
                break;  // the failure falls after the work
            }
            ++failed;
            EXPECT_EQ(run.code, 3) << access << ": " << run.err;
            EXPECT_TRUE(run.err.starts_with("serbus: sim: the adapter did not answer a request (")) << run.err;
            EXPECT_TRUE(latched == 0xA5 || latched == 0xA4) << access << ": " << int(latched);
        }
        EXPECT_LT(access, 100'000) << "no run had its failure after the work";
        EXPECT_GT(failed, 100) << "every access of the work failed once";
    }
}

}  // namespace
