// What serbus keeps of an adapter between runs, each run a process of its
// own in front of a model of the adapter (named so that it is kept): the
// first run measures and keeps, a later one checks the kept profile with a
// few toggles; another adapter under the same name is measured anew, and
// said so once; a file that is no sound profile is ignored with one
// warning and written anew; a state folder that cannot be written keeps
// nothing and says nothing.

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "cli_fixture.h"
#include "command_runs.h"
#include "profile_store.h"
#include "scratch_folder.h"

namespace {

using adapter_runs::AdapterModel;
using adapter_runs::ms;
using adapter_runs::us;

const comports::AdapterIdentity bench{"sim bench"};
const AdapterModel cached1ms{.changeNs = ms, .refreshNs = ms};
const AdapterModel cached16ms{.changeNs = ms, .refreshNs = 16 * ms};

// The user's state folder pointed at one of the test's own.
class KeptProfiles : public testing::Test {
protected:
    KeptProfiles() { setenv("XDG_STATE_HOME", state.path().c_str(), 1); }
    ~KeptProfiles() override { unsetenv("XDG_STATE_HOME"); }

    // One run of serbus in front of the model, kept under the bench's name.
    struct Run {
        Outcome outcome;
        comports::StatusWatch watch;
        std::int64_t openingNs;
    };
    Run run(const AdapterModel& model, std::vector<std::string> args, std::optional<std::int64_t> configuredWaitNs = {})
    {
        serbus::sim::AdapterLines lines(model, serbus::sim::ModelTime::virtualOnly, {}, configuredWaitNs, bench);
        const AttachedPort attached(com1, lines);
        lines.site().setLatch(0x76, 0x5A);
        args.insert(args.begin(), "-y");
        Outcome outcome = runSerbus(args);
        return {outcome, *lines.statusWatch(), lines.statusWatch()->delay().toggles};
    }
    std::string keptPath() const { return comports::readProfile(bench).path; }

    ScratchFolder state;
};

using Use = comports::ProfileAtOpening::Use;

TEST_F(KeptProfiles, TheFirstRunMeasuresAndKeepsALaterOneChecksWithAFewToggles)
{
    const Run first = run(cached1ms, {"get", "sim", "0x3b"});
    EXPECT_EQ(first.outcome.out, "0x5a\n");
    EXPECT_EQ(first.watch.profile().use, Use::measured);
    EXPECT_GE(first.watch.delay().toggles, comports::cachedToggles);
    const auto kept = comports::readProfile(bench);
    ASSERT_TRUE(kept.profile);
    EXPECT_EQ(kept.profile->kind, comports::AdapterProfile::Kind::cached);
    EXPECT_EQ(kept.profile->wait.ns, first.watch.wait().ns);

    struct stat before {}, after {};
    stat(keptPath().c_str(), &before);
    const Run later = run(cached1ms, {"get", "sim", "0x3b"});
    stat(keptPath().c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino) << "found as kept, not written again";
    EXPECT_EQ(later.outcome.out, "0x5a\n");
    EXPECT_EQ(later.outcome.err, "");
    EXPECT_EQ(later.watch.profile().use, Use::verified);
    EXPECT_EQ(later.watch.delay().toggles, comports::verifyingToggles);
    EXPECT_GE(later.watch.wait().ns, first.watch.wait().ns);

    const Outcome check = run(cached1ms, {"check", "sim:name=bench"}).outcome;
    EXPECT_NE(check.out.find("adapter's profile:                       kept in " + keptPath() + ", and it held"),
              std::string::npos)
        << check.out;
}

// A slower adapter put where the kept one was: never a wrong answer, the
// profile thrown away and the port measured anew, said once; the next run
// checks the new profile.
TEST_F(KeptProfiles, AnotherAdapterUnderTheSameNameIsMeasuredAnewAndSaidOnce)
{
    run(cached1ms, {"get", "sim", "0x3b"});
    const Run slower = run(cached16ms, {"set", "-m", "0x0f", "sim", "0x3b", "0x03"});
    EXPECT_EQ(slower.outcome.code, 0) << slower.outcome.err;
    EXPECT_EQ(slower.watch.profile().use, Use::measuredAnew);
    EXPECT_GE(slower.watch.wait().ns, 16 * ms);
    const std::string said = "the adapter is not as its profile kept in " + keptPath() + " says: measured anew\n";
    EXPECT_EQ(slower.outcome.err, "serbus: sim: " + said);
    EXPECT_GE(comports::readProfile(bench).profile->wait.ns, 16 * ms);

    const Run again = run(cached16ms, {"get", "sim", "0x3b"});
    EXPECT_EQ(again.outcome.out, "0x5a\n");
    EXPECT_EQ(again.outcome.err, "");
    EXPECT_EQ(again.watch.profile().use, Use::verified);
}

// A report later than any kept, met by the check at the opening (or by the
// watch while the port is used), lengthens the kept wait and puts the port
// in doubt: a site converges on its adapter's real tail over its first
// runs.
TEST_F(KeptProfiles, AReportLaterThanKeptLengthensTheKeptWait)
{
    const Run first = run(cached1ms, {"get", "sim", "0x3b"});
    const AdapterModel slower = adapter_runs::with(cached1ms, [](AdapterModel& m) { m.refreshNs = 2 * ms; });
    const Run second = run(slower, {"get", "sim", "0x3b"});
    EXPECT_EQ(second.outcome.out, "0x5a\n");
    EXPECT_EQ(second.watch.profile().use, Use::verified);
    EXPECT_TRUE(second.watch.inDoubt());
    const auto kept = comports::readProfile(bench).profile;
    ASSERT_TRUE(kept);
    EXPECT_GT(kept->wait.ns, first.watch.wait().ns);
    EXPECT_EQ(kept->lateReports, 1);
    const Run third = run(slower, {"get", "sim", "0x3b"});
    EXPECT_GE(third.watch.wait().ns, kept->wait.ns);
    EXPECT_TRUE(third.watch.inDoubt()) << "the doubt is kept too";
}

// What the file says of the wait is not trusted below what its own delays
// ask for; a configured floor is the configuration's and is not kept.
TEST_F(KeptProfiles, NeitherAnEditedWaitNorAConfiguredFloorMakesTheKeptWaitShorter)
{
    const Run first = run(cached1ms, {"get", "sim", "0x3b"});
    comports::AdapterProfile edited = *comports::readProfile(bench).profile;
    edited.wait.ns = edited.longestNs;  // no margin
    std::ofstream(keptPath(), std::ios::trunc) << comports::profileText(edited);
    const Run shortened = run(cached1ms, {"get", "sim", "0x3b"});
    EXPECT_EQ(shortened.watch.profile().use, Use::verified);
    EXPECT_GE(shortened.watch.wait().ns, first.watch.wait().ns);

    edited.wait = {20 * ms, comports::StatusWaitInForce::From::seen};
    std::ofstream(keptPath(), std::ios::trunc) << comports::profileText(edited);
    const Run floored = run(cached1ms, {"get", "sim", "0x3b"}, 30 * ms);
    EXPECT_EQ(floored.watch.wait().ns, 30 * ms);
    EXPECT_EQ(comports::readProfile(bench).profile->wait.ns, 20 * ms) << "the adapter's own wait, kept";
}

TEST_F(KeptProfiles, AFileThatIsNoSoundProfileIsIgnoredWithOneWarningAndWrittenAnew)
{
    run(cached1ms, {"get", "sim", "0x3b"});
    const std::string path = keptPath();
    for (const char* text : {"serbus adapter profile 1\nkind=cached\n", "serbus adapter profile 2\n", "\x01\x02"}) {
        SCOPED_TRACE(text);
        std::ofstream(path, std::ios::trunc) << text;
        const Run next = run(cached1ms, {"get", "sim", "0x3b"});
        EXPECT_EQ(next.outcome.out, "0x5a\n");
        const std::string& err = next.outcome.err;
        EXPECT_TRUE(err.starts_with("serbus: " + path + ": ") && err.ends_with("; ignored\n")
                    && std::count(err.begin(), err.end(), '\n') == 1)
            << err;
        EXPECT_EQ(next.watch.profile().use, Use::measured);
        EXPECT_TRUE(comports::readProfile(bench).profile) << "written anew";
    }
    // A folder in its place cannot be written anew: said so, not blamed on
    // the state folder.
    std::remove(path.c_str());
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    const Run blocked = run(cached1ms, {"get", "sim", "0x3b"});
    EXPECT_EQ(blocked.outcome.out, "0x5a\n");
    EXPECT_EQ(blocked.outcome.err, "serbus: " + path + ": cannot be written: Is a directory\n");
    EXPECT_EQ(blocked.watch.profile().use, Use::none);
}

TEST_F(KeptProfiles, AStateFolderThatCannotBeWrittenKeepsNothingAndSaysNothing)
{
    chmod(state.path().c_str(), 0500);
    if (access(state.path().c_str(), W_OK) == 0)
        GTEST_SKIP() << "run as root, which writes where it likes";
    for (int i = 0; i < 2; ++i) {
        const Run run_ = run(cached1ms, {"get", "sim", "0x3b"});
        EXPECT_EQ(run_.outcome.out, "0x5a\n");
        EXPECT_EQ(run_.outcome.err, "");
        EXPECT_EQ(run_.watch.profile().use, Use::none);
        EXPECT_GE(run_.watch.delay().toggles, comports::cachedToggles) << "measured at every opening";
    }
}

}  // namespace
