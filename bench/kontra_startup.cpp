// The program's start to its first shown main window, and its peak resident
// memory by then.  Run without arguments, it starts itself again and again
// as a fresh process, taking the clock just before each start, and prints
// the medians; each child does what the program's main() does, on whatever
// platform the environment gives (QT_QPA_PLATFORM, or DISPLAY for X11), and
// reports once its main window is exposed and painted.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "main_window.h"
#include "no_real_ports.h"
#include "program.h"

extern char** environ;

namespace {

constexpr int starts = 11;

long long monotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1'000'000'000LL + t.tv_nsec;
}

// Reports the first paint of the main window once the window system shows it.
class FirstShown : public QObject {
public:
    FirstShown(TForm1& form, long long startNs) : form_(form), startNs_(startNs) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!done_ && event->type() == QEvent::Paint && watched == form_.centralWidget()
            && form_.windowHandle() && form_.windowHandle()->isExposed()) {
            done_ = true;
            // After the paint and its flush, which follow this event.
            QTimer::singleShot(0, [this] { report(); });
        }
        return false;
    }

private:
    void report()
    {
        const double ms = static_cast<double>(monotonicNs() - startNs_) / 1e6;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%s %.3f %ld\n", qPrintable(QGuiApplication::platformName()), ms, usage.ru_maxrss);
        std::fflush(stdout);
        QApplication::quit();
    }

    TForm1& form_;
    long long startNs_;
    bool done_ = false;
};

// The program itself, reporting its first shown window.
int child(int argc, char** argv, long long startNs)
{
    std::unique_ptr<FirstShown> watch;
    return runProgram(argc, argv, [&](TForm1& form) {
        watch = std::make_unique<FirstShown>(form, startNs);
        form.centralWidget()->installEventFilter(watch.get());
    });
}

struct Start {
    std::string platform;
    double ms = 0;
    long rssKb = 0;
};

// Starts the program once; a quiet start sends its diagnostics nowhere.
bool startOnce(const char* self, bool quiet, Start& result)
{
    int out[2];
    if (pipe(out) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    if (quiet)
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string startNs = std::to_string(monotonicNs());
    char* args[] = {const_cast<char*>(self), const_cast<char*>("--child"), const_cast<char*>(startNs.c_str()),
                    nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self, &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    char line[256] = {};
    FILE* in = fdopen(out[0], "r");
    const bool read = in && std::fgets(line, sizeof line, in);
    if (in)
        std::fclose(in);
    int status = 0;
    if (spawned == 0)
        waitpid(pid, &status, 0);
    char platform[64] = {};
    if (spawned != 0 || !read || std::sscanf(line, "%63s %lf %ld", platform, &result.ms, &result.rssKb) != 3)
        return false;
    result.platform = platform;
    return true;
}

template <typename T>
T median(std::vector<T> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--child")
        return child(argc, argv, std::atoll(argv[2]));

    // The program as run on the simulated site; no real serial port.
    pointComNamesAwayFromRealPorts();

    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return 1;
    // One start first, unmeasured, so that every measured start finds the
    // libraries in the page cache.
    Start start;
    if (!startOnce(self, false, start)) {
        std::fprintf(stderr, "kontra_startup: the program did not show its window\n");
        return 1;
    }
    std::vector<double> ms;
    std::vector<long> rss;
    for (int i = 0; i < starts; ++i) {
        if (!startOnce(self, true, start)) {
            std::fprintf(stderr, "kontra_startup: the program did not show its window\n");
            return 1;
        }
        ms.push_back(start.ms);
        rss.push_back(start.rssKb);
    }
    std::printf("startup on %-9s median of %d starts: %7.1f ms to the first shown main window "
                "(min %.1f, max %.1f), peak RSS %ld kB\n",
                start.platform.c_str(), starts, median(ms), *std::min_element(ms.begin(), ms.end()),
                *std::max_element(ms.begin(), ms.end()), median(rss));
    return 0;
}
