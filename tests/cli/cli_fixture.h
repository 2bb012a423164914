#pragma once
// The command line run in-process, its bus on a simulated site (or another
// port) of the test's own behind COM1, where the tool puts "sim" and every
// device path.

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "attached_port.h"
#include "commands.h"
#include "in_process.h"
#include "interruption.h"
#include "sim/site.h"


// The first n lines of text.
inline std::string firstLines(const std::string& text, int n)
{
    std::size_t end = 0;
    for (int line = 0; line < n && end != std::string::npos; ++line)
        end = text.find('\n', end) + 1;
    return text.substr(0, end);
}

class OnSite : public testing::Test {
protected:
    serbus::sim::Site site;
    AttachedPort attached{com1, site};
};

// The simulated site that acts at its nth wait, as a signal or a fault
// comes between two steps of the bus.
class SiteAtWait : public serbus::sim::Site {
public:
    SiteAtWait(int atWait, std::function<void(Site&)> act) : atWait_(atWait), act_(std::move(act)) {}
    void wait(std::uint32_t counts) override
    {
        Site::wait(counts);
        if (++waits_ == atWait_)
            act_(*this);
    }

private:
    int atWait_;
    std::function<void(Site&)> act_;
    int waits_ = 0;
};

// A signal arrives while the bus is busy: raised from inside the port's
// wait.
class SignalledSite : public SiteAtWait {
public:
    SignalledSite(int signal, int atWait) : SiteAtWait(atWait, [signal](Site&) { std::raise(signal); }) {}
};

class Signals : public testing::Test {
protected:
    Signals() { cli::catchTerminationSignals(); }
    ~Signals() override
    {
        cli::catchTerminationSignals();  // forgets the test's signal, so that later tests run uninterrupted
        for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE})
            std::signal(s, SIG_DFL);
    }
};
