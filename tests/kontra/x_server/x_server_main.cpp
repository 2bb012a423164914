// The main of the tests that need a real X server.  Each run starts an Xvfb
// of its own, which picks a free display number (never the user's display),
// with a window manager on it when asked, and the window on Qt's X11
// platform, on the event dispatcher asked for:
//   --x-session=glib | no-glib | glib,openbox | no-glib,openbox
#include <QApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "no_real_ports.h"
#include "x_input.h"

namespace {

// A program of the session, ended with this process whatever happens.
pid_t start(std::vector<std::string> command)
{
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        std::vector<char*> argv;
        for (std::string& word : command)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// Xvfb writes the display number it took once it listens.
std::string startXvfb(pid_t& pid)
{
    int ready[2];
    if (pipe(ready) != 0)
        std::abort();
    pid = start({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    close(ready[1]);
    std::string number;
    char c = 0;
    while (read(ready[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(ready[0]);
    if (number.empty()) {
        std::fputs("x_server_tests: Xvfb did not start\n", stderr);
        std::exit(1);
    }
    return ":" + number;
}

void stop(pid_t pid)
{
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv)
{
    pointComNamesAwayFromRealPorts();
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    std::string_view session = "glib";
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]).starts_with("--x-session="))
            session = std::string_view(argv[i]).substr(12);

    pid_t xvfb = 0;
    setenv("DISPLAY", startXvfb(xvfb).c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    if (session.starts_with("no-glib"))
        setenv("QT_NO_GLIB", "1", 1);
    else
        unsetenv("QT_NO_GLIB");
    pid_t windowManager = 0;
    if (session.ends_with(",openbox")) {
        windowManager = start({"openbox", "--sm-disable"});
        if (!XInput().windowManagerRuns()) {
            std::fputs("x_server_tests: the window manager did not start\n", stderr);
            return 1;
        }
    }

    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    if (windowManager)
        stop(windowManager);
    stop(xvfb);
    return result;
}
