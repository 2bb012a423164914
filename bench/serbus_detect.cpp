// `serbus detect sim` as a whole process, start to exit: the program's
// start, the library's load, the simulated site and 112 probes at the
// default delay, and the grid printed.  Prints the median and the range of
// the runs, each a fresh process started with posix_spawn, its output
// thrown away.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <vector>

extern char** environ;

namespace {

constexpr int runs = 21;

double monotonicMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The time of one run, or a negative value when it did not exit with 0.
double timedRun()
{
    char* argv[] = {const_cast<char*>(SERBUS_PROGRAM), const_cast<char*>("detect"), const_cast<char*>("sim"),
                    nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const double start = monotonicMs();
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ) == 0)
        waitpid(pid, &status, 0);
    const double elapsed = monotonicMs() - start;
    posix_spawn_file_actions_destroy(&actions);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed : -1;
}

}  // namespace

int main()
{
    timedRun();  // unmeasured: the program and the library into the page cache
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double t = timedRun();
        if (t < 0) {
            std::fprintf(stderr, "serbus detect sim failed\n");
            return 1;
        }
        times.push_back(t);
    }
    std::sort(times.begin(), times.end());
    std::printf("serbus detect sim, start to exit: median %.2f ms (%.2f to %.2f) over %d runs\n",
                times[times.size() / 2], times.front(), times.back(), runs);
    return 0;
}
