// Which answers serbus asks again: none on a live port; a command's single
// transaction and each address detect finds on a cached one; every answer
// on a port whose status has shown a late or a lost report.  An answer that
// cannot be asked again without harm stands unconfirmed and says so; four
// tries without two alike are a failure.

#include <cerrno>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "scripted_lines.h"
#include "status_watch.h"

namespace {

// The simulated site behind a port whose status, as the library tells it,
// is live, cached, or cached and in doubt (a report lost at the opening).
class ReportedSite : public serbus::sim::Site {
public:
    enum class Status { live, cached, inDoubt };
    explicit ReportedSite(Status status)
    {
        ScriptedLines lines;
        if (status == Status::live) {
            lines.readNs = lines.changeNs;
            lines.reportNs = 0;
        }
        if (status == Status::inDoubt)
            lines.delayOf[5] = ScriptedLines::never;
        watch_.measure(lines, {}, std::nullopt);
    }
    const comports::StatusWatch* statusWatch() const override { return &watch_; }

    // The transactions begun (repeated starts not counted).
    int starts() const
    {
        int n = 0;
        for (const std::string& event : transcript())
            n += event == "S";
        return n;
    }

private:
    comports::StatusWatch watch_;
};

using Status = ReportedSite::Status;

TEST(Confirmation, EachCommandAsksAgainWhereThePortsStatusMayHaveLied)
{
    const struct {
        std::vector<std::string> args;
        int live, cached, inDoubt;  // transactions begun
    } table[] = {
        {{"get", "sim", "0x3b"}, 1, 2, 2},
        {{"set", "sim", "0x3b", "0x12"}, 1, 2, 2},
        {{"get", "sim", "0x49", "0x01"}, 1, 2, 2},
        {{"transfer", "sim", "w1@0x3c", "0x55", "r1"}, 1, 2, 2},
        // 112 addresses; on a cached port the seven found asked again.
        {{"detect", "sim"}, 112, 119, 224},
        {{"dump", "sim", "0x48", "0", "2"}, 3, 3, 6},
    };
    for (const auto& row : table) {
        for (const auto& [status, expected] :
             {std::pair{Status::live, row.live}, {Status::cached, row.cached}, {Status::inDoubt, row.inDoubt}}) {
            SCOPED_TRACE(row.args[0] + " " + std::to_string(static_cast<int>(status)));
            ReportedSite site(status);
            const AttachedPort attached(com1, site);
            std::vector<std::string> args = row.args;
            args.insert(args.begin(), "-y");
            const Outcome run = runSerbus(args);
            EXPECT_EQ(run.code, 0) << run.err;
            EXPECT_EQ(site.starts(), expected);
            EXPECT_EQ(run.err.find("not confirmed"), std::string::npos) << run.err;
        }
    }
}

TEST(Confirmation, AChipTheSiteDoesNotHaveIsAskedOnceAndSaidToBeUnconfirmed)
{
    ReportedSite site(Status::inDoubt);
    const AttachedPort attached(com1, site);
    const Outcome run = runSerbus({"-y", "transfer", "sim", "w1@0x50", "0x00", "r2"});
    EXPECT_EQ(site.starts(), 1);
    EXPECT_NE(run.err.find("this answer is not confirmed: 0x50 is no chip of the site's"), std::string::npos)
        << run.err;
}

TEST(Confirmation, AWriteFromAReadThatCannotBeConfirmedIsNotMade)
{
    ReportedSite site(Status::inDoubt);
    const AttachedPort attached(com1, site);
    const Outcome run = runSerbus({"-y", "set", "-m", "0x01", "sim", "0x50", "0x01"});
    EXPECT_EQ(run.code, 3);
    EXPECT_EQ(site.starts(), 0);
    EXPECT_NE(run.err.find("nothing written"), std::string::npos) << run.err;
}

// A relay chip whose byte is another at every transaction: no two tries
// agree, and after the fourth the command fails, naming the port.
class ShiftingSite : public ReportedSite {
public:
    ShiftingSite() : ReportedSite(Status::cached) {}
    void setControl(serbus::ModemControl bit, bool set) override
    {
        ReportedSite::setControl(bit, set);
        if (starts() != seen_)
            setLatch(0x76, static_cast<std::uint8_t>(seen_ = starts()));
    }

private:
    int seen_ = 0;
};

TEST(Confirmation, FourTriesWithoutTwoAlikeAreAFailure)
{
    ShiftingSite site;
    const AttachedPort attached(com1, site);
    const Outcome run = runSerbus({"-y", "get", "sim", "0x3b"});
    EXPECT_EQ(run.code, 3);
    EXPECT_EQ(site.starts(), 4);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with("serbus: sim: its status came too late")) << run.err;
}

}  // namespace

namespace {

// A chip that takes the data line during a read and never lets go: every
// bit read as 0, then the data line still low after the stop; the byte so
// read is no answer, and decides no write.
TEST(Confirmation, AnAnswerStandsOnlyWhereTheDataLineReadsHighAfterItsStop)
{
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"set", "-m", "0x01", "sim", "0x3d", "0x00"}, {"get", "sim", "0x3d"},
          {"transfer", "sim", "r1@0x3d"}}) {
        SCOPED_TRACE(args.front());
        SiteAtWait site(6, [](serbus::sim::Site& s) { s.holdDataLow(true); });
        site.setLatch(0x7A, 0xA5);
        const AttachedPort attached(com1, site);
        std::vector<std::string> withYes{"-y"};
        withYes.insert(withYes.end(), args.begin(), args.end());
        const Outcome run = runSerbus(withYes);
        EXPECT_EQ(run.code, 3);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(site.latch(0x7A), 0xA5) << "nothing written";
        EXPECT_TRUE(run.err.starts_with("serbus: sim: the data line reads low after the stop")) << run.err;
    }
}

}  // namespace
