// serbus commands as whole processes, start to exit: the program's start,
// the library's load, the simulated site, the bus work and the output.
// `serbus detect sim` probes 112 addresses at the default delay on the
// ideal port; `serbus -y dump sim:ftdi 0x48` reads 256 registers behind the
// model of an adapter that takes 1 ms a line change and 1 ms a status read,
// in real time.  Prints the median and the range of the runs, each a fresh
// process started with posix_spawn, its output thrown away.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Timed {
    std::vector<std::string> args;
    int runs;
};

const Timed timed[] = {
    {{"detect", "sim"}, 21},
    {{"-y", "dump", "sim:ftdi", "0x48"}, 5},  // some 35 s a run
};

double monotonicMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The time of one run, or a negative value when it did not exit with 0.
double timedRun(std::vector<std::string> args)
{
    args.insert(args.begin(), SERBUS_PROGRAM);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const double start = monotonicMs();
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
        waitpid(pid, &status, 0);
    const double elapsed = monotonicMs() - start;
    posix_spawn_file_actions_destroy(&actions);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed : -1;
}

}  // namespace

int main()
{
    for (const Timed& command : timed) {
        std::string line = "serbus";
        for (const std::string& a : command.args)
            line += " " + a;
        timedRun({"detect", "sim"});  // unmeasured: the program and the library into the page cache
        std::vector<double> times;
        for (int i = 0; i < command.runs; ++i) {
            const double t = timedRun(command.args);
            if (t < 0) {
                std::fprintf(stderr, "%s failed\n", line.c_str());
                return 1;
            }
            times.push_back(t);
        }
        std::sort(times.begin(), times.end());
        std::printf("%s, start to exit: median %.2f ms (%.2f to %.2f) over %d runs\n", line.c_str(),
                    times[times.size() / 2], times.front(), times.back(), command.runs);
    }
    return 0;
}
