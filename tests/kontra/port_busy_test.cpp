// The busy test against folders of the test's own: lock directories, a
// /proc with descriptor links and a /sys/class/tty.  /dev/null stands in for
// the serial device: a character device every user may open.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "port_busy.h"

namespace {

const std::string device = "/dev/null";
const QString deviceName = "null";

// Another process, which does its setup, then waits until the test ends it.
class OtherProcess {
public:
    // Returns only when the child has finished its setup. The child reports this with a byte
    // through one pipe, then blocks on the other until the destructor closes the far end. Whatever
    // the setup opens and leaves open stays held until the child exits.
    explicit OtherProcess(const std::function<void()>& setup = [] {})
    {
        int ready[2], quit[2];
        if (pipe(ready) != 0 || pipe(quit) != 0)
            std::abort();
        pid = fork();
        if (pid == 0) {
            // If the child kept its own copy of the write end, its read below would never see the
            // end of the pipe and it would wait forever.
            close(quit[1]);
            setup();
            char c = 1;
            (void)!write(ready[1], &c, 1);
            (void)!read(quit[0], &c, 1);
            // _exit() skips the exit handlers and the flushing of buffers copied from the test
            // process, so no test output appears twice.
            _exit(0);
        }
        // With the parent's copy closed, a child that dies in its setup ends the read below
        // instead of hanging it.
        close(ready[1]);
        close(quit[0]);
        char c;
        (void)!read(ready[0], &c, 1);
        close(ready[0]);
        quit_ = quit[1];
    }
    ~OtherProcess()
    {
        // Closing comes before waiting: the child exits only when its read returns. After
        // waitpid() all that it held is released, which tests rely on right after the scope ends.
        close(quit_);
        waitpid(pid, nullptr, 0);
    }
    // A copy would close the descriptor and wait for the child a second time.
    OtherProcess(const OtherProcess&) = delete;
    OtherProcess& operator=(const OtherProcess&) = delete;

    pid_t pid;

private:
    int quit_;
};

pid_t deadPid()
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    // An exited child keeps its process entry until it is waited for, and would still look alive
    // to a signal probe. Only after this is the number stale.
    waitpid(pid, nullptr, 0);
    return pid;
}

// The number is padded with spaces to ten characters and ends with a newline: 4242 becomes six
// spaces, the four digits and the newline.
QByteArray uucpLock(qint64 pid)
{
    return QByteArray::number(pid).rightJustified(10) + "\n";
}

// Points the busy test at empty folders in a temporary directory and puts the former places back
// at the end. The restoring runs in the destructor's body, before the directory itself is removed.
class PortBusy : public testing::Test {
protected:
    PortBusy()
    {
        saved_ = portbusy::places();
        for (const char* sub : {"lock", "run-lock", "proc", "sys"})
            QDir(dir_.path()).mkpath(sub);
        portbusy::setPlacesForTesting({{path("lock"), path("run-lock")}, path("proc"), path("sys")});
    }
    ~PortBusy() override { portbusy::setPlacesForTesting(saved_); }

    std::string path(const QString& relative) const { return dir_.filePath(relative).toStdString(); }

    // Makes the parent folders as needed and replaces an existing file. The file is closed on
    // return, so its contents are there for the busy test to read.
    void write(const QString& relative, const QByteArray& contents)
    {
        QDir(dir_.path()).mkpath(QFileInfo(dir_.filePath(relative)).path());
        QFile file(dir_.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    // The target need not exist, which allows dangling links. An existing link makes symlink()
    // fail, so callers clear the folder first.
    void link(const QString& relative, const std::string& target)
    {
        QDir(dir_.path()).mkpath(QFileInfo(dir_.filePath(relative)).path());
        ASSERT_EQ(symlink(target.c_str(), path(relative).c_str()), 0);
    }

    void clear(const QString& sub)
    {
        QDir(dir_.filePath(sub)).removeRecursively();
        QDir(dir_.path()).mkpath(sub);
    }

private:
    QTemporaryDir dir_;
    portbusy::Places saved_;
};

TEST_F(PortBusy, AFreeDeviceIsNotBusy)
{
    EXPECT_FALSE(portbusy::isBusy(device));
}

TEST_F(PortBusy, TheSimulatedSiteIsNeverBusy)
{
    // With no folder to look in, the answer must come from the name "sim" itself; as a device path
    // it would be missing, and so busy.
    portbusy::setPlacesForTesting({{}, "/nonexistent", "/nonexistent"});
    EXPECT_FALSE(portbusy::isBusy("sim"));
}

TEST_F(PortBusy, AMissingOrNonCharacterDeviceIsBusy)
{
    write("plain-file", "");
    for (const std::string& d : {std::string("/nonexistent/ttyUSB9"), path("plain-file"), path("lock")}) {
        SCOPED_TRACE(d);
        EXPECT_TRUE(portbusy::isBusy(d));
    }
}

TEST_F(PortBusy, LockFilesCountOnlyForALiveOtherProcess)
{
    // Lives until the test ends, so its number stays valid for every case below.
    const OtherProcess other;
    struct Case {
        const char* what;
        QString file;
        QByteArray contents;
        bool busy;
    };
    // Process 1 is the case of a live process that a normal user may not signal: the refusal must
    // not be taken for its absence.
    const Case cases[] = {
        {"live process", "lock/LCK..null", uucpLock(other.pid), true},
        {"live process, second folder", "run-lock/LCK..null", uucpLock(other.pid), true},
        {"live process, unpadded", "lock/LCK..null", QByteArray::number(other.pid), true},
        {"pid 1", "lock/LCK..null", uucpLock(1), true},
        {"stale", "lock/LCK..null", uucpLock(deadPid()), false},
        {"this process", "lock/LCK..null", uucpLock(getpid()), false},
        {"no number", "lock/LCK..null", "kermit\n", false},
        {"empty", "lock/LCK..null", "", false},
        {"another device's lock", "lock/LCK..ttyUSB0", uucpLock(other.pid), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both folders are emptied, since the case before may have left its lock in either.
        clear("lock");
        clear("run-lock");
        write(c.file, c.contents);
        EXPECT_EQ(portbusy::isBusy(device), c.busy);
    }
}

TEST_F(PortBusy, ALockFileHeldWithFlockIsBusyWhateverItNames)
{
    // The dead process's number alone would leave the device free, so a busy answer can come only
    // from the flock.
    write("lock/LCK..null", uucpLock(deadPid()));
    const std::string lock = path("lock/LCK..null");
    {
        // The child opens the file itself, so the lock belongs to its own open file and goes when
        // it exits.
        const OtherProcess holder([&] { flock(open(lock.c_str(), O_RDONLY), LOCK_EX); });
        EXPECT_TRUE(portbusy::isBusy(device));
    }
    EXPECT_FALSE(portbusy::isBusy(device));
}

TEST_F(PortBusy, ADeviceThatAnotherProcessHasOpenIsBusy)
{
    struct Case {
        const char* what;
        QString link;
        std::string target;
        bool busy;
    };
    const QString self = QString::number(getpid());
    // The folder is the test's own, so 4242 need not be a running process. The link's target
    // decides, and only folders named by a number count: "self" is passed over.
    const Case cases[] = {
        {"another process", "proc/4242/fd/7", device, true},
        {"this process", "proc/" + self + "/fd/7", device, false},
        {"another device", "proc/4242/fd/7", "/dev/zero", false},
        {"a dangling link", "proc/4242/fd/7", "/nonexistent", false},
        {"not a process", "proc/self/fd/7", device, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear("proc");
        link(c.link, c.target);
        EXPECT_EQ(portbusy::isBusy(device), c.busy);
    }
}

// The real /proc, with a pseudo-terminal that only the processes of the test
// hold: /dev/null is open in too many daemons to serve here.
TEST_F(PortBusy, RealProcShowsAnotherProcessHoldingATerminal)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    // The terminal's other side can be opened only once it has been granted and unlocked.
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string terminal = ptsname(master);
    // Only the process folder is the real one; locks and UART types still come from the test's
    // folders.
    portbusy::setPlacesForTesting({{path("lock")}, "/proc", path("sys")});

    EXPECT_FALSE(portbusy::isBusy(terminal));
    const int own = open(terminal.c_str(), O_RDWR | O_NOCTTY);
    EXPECT_FALSE(portbusy::isBusy(terminal)) << "this process's own use counts";
    close(own);
    {
        const OtherProcess holder([&] { open(terminal.c_str(), O_RDWR | O_NOCTTY); });
        // The same terminal was free a moment ago with this process holding it, so the child's
        // descriptor makes the difference.
        EXPECT_TRUE(portbusy::isBusy(terminal));
    }
    EXPECT_FALSE(portbusy::isBusy(terminal));
    close(master);
}

TEST_F(PortBusy, APortWithoutUartIsBusy)
{
    // The device stays the same and only this file changes, from 4 to 0, so the type alone turns
    // the answer from free to busy.
    write("sys/null/type", "4\n");
    EXPECT_FALSE(portbusy::isBusy(device));
    write("sys/null/type", "0\n");
    EXPECT_TRUE(portbusy::isBusy(device));
}

// access(2) grants root read and write on every device node whatever its
// mode, so this runs only for a normal user.
TEST_F(PortBusy, ADeviceThisUserMayNotOpenIsBusy)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root may open every device";
    for (const char* candidate : {"/dev/kmsg", "/dev/mem", "/dev/port", "/dev/console"}) {
        struct stat node {};
        // access() with both flags fails when either right is missing, so a device that may be
        // read but not written qualifies too.
        if (stat(candidate, &node) == 0 && S_ISCHR(node.st_mode)
            && access(candidate, R_OK | W_OK) != 0) {
            EXPECT_TRUE(portbusy::isBusy(candidate));
            // One such device is enough, and which of them exists differs between machines. If
            // none qualifies, the test reports a skip instead of passing unchecked.
            return;
        }
    }
    GTEST_SKIP() << "no character device here that this user may not open";
}

}  // namespace
