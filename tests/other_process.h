#pragma once
// Another process, which does its setup, then waits until the test ends it.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

class OtherProcess {
public:
    explicit OtherProcess(const std::function<void()>& setup = [] {})
    {
        int ready[2], quit[2];
        if (pipe(ready) != 0 || pipe(quit) != 0)
            std::abort();
        pid = fork();
        if (pid == 0) {
            close(quit[1]);
            setup();
            char c = 1;
            (void)!write(ready[1], &c, 1);
            (void)!read(quit[0], &c, 1);
            _exit(0);
        }
        close(ready[1]);
        close(quit[0]);
        char c;
        (void)!read(ready[0], &c, 1);
        close(ready[0]);
        quit_ = quit[1];
    }
    ~OtherProcess()
    {
        close(quit_);
        waitpid(pid, nullptr, 0);
    }
    OtherProcess(const OtherProcess&) = delete;
    OtherProcess& operator=(const OtherProcess&) = delete;

    pid_t pid;

private:
    int quit_;
};

// The pid of a process that has ended.
inline pid_t deadPid()
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}
