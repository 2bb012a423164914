// The simulated site's VCD trace of the two bus lines, and its decoding by
// sigrok's I2C decoder where sigrok-cli is installed.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "bus.h"
#include "loaded_library.h"
#include "serbus.h"
#include "sim/site.h"
#include "sim_transactions.h"

namespace serbus {
namespace {

class TempFile {
public:
    explicit TempFile(const char* suffix)
    {
        path_ = ::testing::TempDir() + "serbus-XXXXXX" + suffix;
        const int fd = mkstemps(path_.data(), static_cast<int>(std::string(suffix).size()));
        if (fd >= 0)
            close(fd);
    }
    ~TempFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

std::string contents(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SimTrace, WritesBothLinesAtZeroThenEachChangeAtItsNominalTime)
{
    TempFile vcd(".vcd");
    {
        sim::Site site(vcd.path());
        site.setControl(ModemControl::rts, true);   // clock low, 10 ns step
        site.wait(5);                               // 50 ns
        site.setControl(ModemControl::rts, true);   // no line changes
        site.setControl(ModemControl::dtr, true);   // data low
    }
    EXPECT_EQ(contents(vcd.path()),
              "$version SERBUS simulated site $end\n"
              "$timescale 1 ns $end\n"
              "$var wire 1 c scl $end\n"
              "$var wire 1 d sda $end\n"
              "$enddefinitions $end\n"
              "#0\n$dumpvars\n1c\n1d\n$end\n"
              "#10\n0c\n"
              "#60\n"
              "#80\n0d\n");
}

// How a child process ended and what it wrote on stderr.  The child has 10 s
// before an alarm ends it, so a trace that blocks the program shows as that
// signal.
struct ChildRun {
    int status = -1;
    std::string messages;
};

template <typename Body>
ChildRun inChild(Body body)
{
    TempFile errors(".txt");
    const pid_t child = fork();
    if (child == 0) {
        alarm(10);
        const int fd = open(errors.path().c_str(), O_WRONLY | O_TRUNC);
        dup2(fd, STDERR_FILENO);
        _exit(body() ? 0 : 1);
    }
    ChildRun run;
    waitpid(child, &run.status, 0);
    run.messages = contents(errors.path());
    return run;
}

bool writeTransactionsAcknowledged(const std::string& tracePath, int transactions)
{
    sim::Site site(tracePath);
    Bus bus(site, 1);
    bus.idle();
    bool acknowledged = true;
    for (int i = 0; i < transactions; ++i)
        acknowledged = acknowledged && testing::writeTransaction(bus, {0x76, 0x10}) == std::vector<bool>{true, true};
    return acknowledged;
}

TEST(SimTrace, UnwritablePathLeavesTheSiteWorking)
{
    const ChildRun run = inChild([] { return writeTransactionsAcknowledged("/nonexistent/serbus-trace.vcd", 1); });
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
    EXPECT_EQ(run.messages, "serbus: no bus trace, cannot write /nonexistent/serbus-trace.vcd: No such file or directory\n");
}

TEST(SimTrace, OnlyARegularFileIsWrittenAnythingElseGetsOneLineAndTheSiteRunsOn)
{
    const std::string folder = ::testing::TempDir() + "serbus-trace-" + std::to_string(getpid());
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string fifo = folder + "/fifo.vcd";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        const char* what;
        std::string path;
        bool readerThatLeaves;  // a reader on the FIFO while the trace starts, gone before the bus runs
    } table[] = {
        {"a FIFO without a reader", fifo, false},
        {"a FIFO whose reader leaves", fifo, true},
        {"a folder", folder, false},
        {"a device", "/dev/null", false},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        const ChildRun run = inChild([&] {
            const int reader = row.readerThatLeaves ? open(row.path.c_str(), O_RDONLY | O_NONBLOCK) : -1;
            sim::Site site(row.path);
            if (reader >= 0)
                close(reader);
            Bus bus(site, 1);
            bus.idle();
            return testing::writeTransaction(bus, {0x76, 0x10}) == std::vector<bool>{true, true};
        });
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0)
            << (WIFSIGNALED(run.status) ? strsignal(WTERMSIG(run.status)) : "exit code");
        EXPECT_EQ(run.messages, "serbus: no bus trace: " + row.path + " is not a regular file\n");
    }
    unlink(fifo.c_str());
    rmdir(folder.c_str());
}

TEST(SimTrace, AWriteErrorEndsTheTraceWithOneLineAndTheSiteRunsOn)
{
    TempFile vcd(".vcd");
    const ChildRun run = inChild([&] {
        // A file size limit: writes past it fail with EFBIG (its signal,
        // which would end the program, is the limit's own business).
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        return writeTransactionsAcknowledged(vcd.path(), 200);
    });
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
    EXPECT_EQ(run.messages, "serbus: bus trace ended, cannot write " + vcd.path() + ": File too large\n");
}

bool onPath(const char* program)
{
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// sigrok's annotation lines in the transcript's short words; the direction
// line it adds after each address ("Write", "Read") is part of AW/AR.
std::string asTranscript(const std::string& sigrokOutput)
{
    static const std::map<std::string, std::string> words = {
        {"Start", "S"}, {"Start repeat", "Sr"}, {"Stop", "P"},        {"ACK", "A"},
        {"NACK", "N"},  {"Address write", "AW"}, {"Address read", "AR"},
        {"Data write", "DW"}, {"Data read", "DR"}};
    std::istringstream lines(sigrokOutput);
    std::string line;
    std::string text;
    while (std::getline(lines, line)) {
        const std::string prefix = "i2c-1: ";
        if (line.rfind(prefix, 0) != 0)
            return "unexpected line: " + line;
        std::string annotation = line.substr(prefix.size());
        std::string value;
        if (const auto colon = annotation.find(": "); colon != std::string::npos) {
            value = ":" + annotation.substr(colon + 2);
            annotation.resize(colon);
        }
        if (annotation == "Write" || annotation == "Read")
            continue;
        const auto word = words.find(annotation);
        text += (text.empty() ? "" : " ") +
                (word == words.end() ? "?" + annotation : word->second + value);
    }
    return text;
}

struct Decoded {
    std::string output;
    std::string errors;
    int status = -1;
};

Decoded decodeWithSigrok(const std::string& vcdPath)
{
    TempFile errors(".txt");
    const std::string command = "sigrok-cli -i '" + vcdPath +
                                "' -P i2c:scl=scl:sda=sda -A i2c=addr-data 2>'" + errors.path() +
                                "'";
    Decoded decoded;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return decoded;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        decoded.output += buffer;
    decoded.status = pclose(pipe);
    decoded.errors = contents(errors.path());
    return decoded;
}

class SigrokDecoding : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!onPath("sigrok-cli"))
            GTEST_SKIP() << "sigrok-cli is not installed";
    }

    // Runs transactions on a traced site; its transcript, then sigrok's view.
    template <typename Transactions>
    Decoded traced(Transactions transactions)
    {
        {
            sim::Site site(vcd.path());
            Bus bus(site, 5);
            site.setRegisters(0x90, {0x0C, 0x00, 0x02});
            bus.idle();
            transactions(bus);
            transcript = site.transcriptText();
        }
        return decodeWithSigrok(vcd.path());
    }

    TempFile vcd{".vcd"};
    std::string transcript;
};

TEST_F(SigrokDecoding, WriteOfAddressAndData)
{
    const Decoded decoded = traced([](Bus& bus) { testing::writeTransaction(bus, {0x76, 0x10}); });

    EXPECT_TRUE(WIFEXITED(decoded.status) && WEXITSTATUS(decoded.status) == 0) << decoded.status;
    EXPECT_EQ(decoded.errors, "");
    EXPECT_EQ(decoded.output,
              "i2c-1: Start\n"
              "i2c-1: Write\n"
              "i2c-1: Address write: 3B\n"
              "i2c-1: ACK\n"
              "i2c-1: Data write: 10\n"
              "i2c-1: ACK\n"
              "i2c-1: Stop\n");
    EXPECT_EQ(asTranscript(decoded.output), transcript);
}

TEST_F(SigrokDecoding, ReadThenRepeatedStart)
{
    const Decoded decoded = traced([](Bus& bus) {
        testing::readTransaction(bus, 0x91, 2);
        testing::writeTransaction(bus, {0x76, 0x10});
    });

    EXPECT_EQ(decoded.errors, "");
    EXPECT_EQ(transcript, "S AR:48 A DR:0C A DR:00 N Sr AW:3B A DW:10 A P");
    EXPECT_EQ(asTranscript(decoded.output), transcript);
}

// Runs in a child process, so that the library is loaded fresh and reads
// this environment: COM2 on the simulated site, traced to tracePath.  Writes
// 0x10 to the first relay chip as KONTRA does, then reads it back.
int writeAndReadBackThroughTheLibrary(const std::string& tracePath)
{
    setenv("SERBUS_COM2", "sim", 1);
    setenv("SERBUS_TRACE", tracePath.c_str(), 1);
    void* library = dlopen(SERBUS_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return 2;
    const auto hitrost = exported<decltype(HITROST)>(library, "HITROST");
    const auto init = exported<decltype(INIT)>(library, "INIT");
    const auto start = exported<decltype(START)>(library, "START");
    const auto stop = exported<decltype(STOP)>(library, "STOP");
    const auto pisibyte = exported<decltype(PISIBYTE)>(library, "PISIBYTE");
    const auto beribytelast = exported<decltype(BERIBYTELAST)>(library, "BERIBYTELAST");
    if (!hitrost || !init || !start || !stop || !pisibyte || !beribytelast)
        return 3;

    constexpr std::uint16_t com2 = 0x2F8;
    hitrost(5);
    init(com2);
    start(com2);
    const bool written = pisibyte(0x76, com2) == 1 && pisibyte(0x10, com2) == 1;
    stop(com2);
    start(com2);
    const bool addressed = pisibyte(0x77, com2) == 1;
    const std::uint8_t latch = beribytelast(com2);
    stop(com2);
    return written && addressed && latch == 0x10 ? 0 : 1;
}

TEST_F(SigrokDecoding, TraceOfTheLibraryOnASimulatedPort)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(writeAndReadBackThroughTheLibrary(vcd.path()));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    const Decoded decoded = decodeWithSigrok(vcd.path());
    EXPECT_EQ(decoded.errors, "");
    // The read ends without acknowledge, so the chip has let go of the data
    // line before the STOP, which then makes no stop condition.
    EXPECT_EQ(decoded.output,
              "i2c-1: Start\n"
              "i2c-1: Write\n"
              "i2c-1: Address write: 3B\n"
              "i2c-1: ACK\n"
              "i2c-1: Data write: 10\n"
              "i2c-1: ACK\n"
              "i2c-1: Stop\n"
              "i2c-1: Start\n"
              "i2c-1: Read\n"
              "i2c-1: Address read: 3B\n"
              "i2c-1: ACK\n"
              "i2c-1: Data read: 10\n"
              "i2c-1: NACK\n");
}

}  // namespace
}  // namespace serbus
