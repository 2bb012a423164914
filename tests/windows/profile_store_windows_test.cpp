// Adapter profiles kept on Windows, in a %LOCALAPPDATA% of the test's own:
// the folder made, a profile written whole and read back, listed and
// forgotten, and a file that is no profile ignored with one warning and
// written anew.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "printable.h"
#include "profile_store.h"

namespace {

namespace fs = std::filesystem;

class LocalAppData : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("serbus-test-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(root);
        fs::create_directories(root);
        setenv("LOCALAPPDATA", root.string().c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("LOCALAPPDATA");
        fs::remove_all(root);
    }

    fs::path root;
    const comports::AdapterIdentity adapter{"instance FTDIBUS\\VID_0403+PID_6001+A10KZ3QXA\\0000", "", "", ""};
};

comports::AdapterProfile liveProfile()
{
    comports::AdapterProfile p;
    p.lineChangeNs = 1'000'000;
    p.statusReadNs = 1'000'000;
    p.wait = {0, comports::StatusWaitInForce::From::measured};  // as a live port's measurement gives
    p.verifiedRuns = 2;
    return p;
}

TEST_F(LocalAppData, KeepsAProfileReadsItBackAndForgetsIt)
{
    EXPECT_EQ(comports::profileFolder(), root.string() + "\\serbus");
    const comports::Keeping keeping = comports::writeProfile(adapter, liveProfile());
    EXPECT_TRUE(keeping.kept) << keeping.warning;
    const comports::KeptProfile read = comports::readProfile(adapter);
    ASSERT_TRUE(read.profile) << read.warning;
    EXPECT_EQ(read.profile->identity, adapter.name);
    EXPECT_EQ(read.profile->verifiedRuns, 2);
    EXPECT_EQ(read.path, root.string() + "\\serbus\\" + comports::profileFileName(adapter.name));
    ASSERT_EQ(comports::keptProfiles().size(), 1u);
    EXPECT_EQ(comports::forgetProfile(adapter).removed, std::vector<std::string>{read.path});
    EXPECT_FALSE(comports::readProfile(adapter).profile);
    EXPECT_TRUE(fs::is_empty(root / "serbus")) << "no temporary file left";

    unsetenv("LOCALAPPDATA");
    EXPECT_EQ(comports::profileFolder(), "");
    EXPECT_FALSE(comports::writeProfile(adapter, liveProfile()).kept);
    EXPECT_EQ(comports::writeProfile(adapter, liveProfile()).warning, "");
}

TEST_F(LocalAppData, AFileThatIsNoProfileIsIgnoredAndWrittenAnew)
{
    const std::string path = (root / "serbus" / comports::profileFileName(adapter.name)).string();
    fs::create_directories(root / "serbus");
    std::ofstream(path, std::ios::binary) << "serbus adapter profile 1\r\nidentity=x\r\n";
    const comports::KeptProfile read = comports::readProfile(adapter);
    EXPECT_FALSE(read.profile);
    // The path as every warning shows outside text (printable.h).
    EXPECT_EQ(read.warning, comports::printable(path) + ": not an adapter profile; ignored");
    EXPECT_TRUE(comports::writeProfile(adapter, liveProfile()).kept);
    EXPECT_TRUE(comports::readProfile(adapter).profile);

    fs::remove(path);
    fs::create_directory(path);
    EXPECT_EQ(comports::readProfile(adapter).warning, comports::printable(path) + ": is not a regular file; ignored");
}

}  // namespace
