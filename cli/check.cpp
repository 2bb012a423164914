// The interface's self-test: the data line must follow DTR, as DCD reads it
// back.  The clock has no read-back and the card-present input is not wired,
// so neither can be tested.
#include <array>

#include "bus_steps.h"
#include "commands.h"
#include "printable.h"
#include "serbus.h"

namespace cli {

namespace {

// Longer than any bus delay (at most 655.35 us); the second sample tells an
// adapter that reports line changes late from a line that does not follow.
constexpr int sampleAfterMs = 1;
constexpr int lateSampleAfterMs = 100;

enum class Result { ok, late, fail };

struct Step {
    const char* what;
    void (*action)(std::uint16_t base);
    bool readsHigh;
};

const std::array<Step, 3> steps{{
    {"bus idle, the data line reads high:      ", [](std::uint16_t base) { INIT(base); }, true},
    {"DTR pulls the data line low, reads low:  ", [](std::uint16_t base) { SDA(base, 0); }, false},
    {"DTR releases the data line, reads high:  ", [](std::uint16_t base) { SDA(base, 1); }, true},
}};

Result runStep(const Step& step, std::uint16_t base)
{
    step.action(base);
    waitMilliseconds(sampleAfterMs);
    if (bool(DCD(base)) == step.readsHigh)
        return Result::ok;
    waitMilliseconds(lateSampleAfterMs);
    return bool(DCD(base)) == step.readsHigh ? Result::late : Result::fail;
}

const char* verdict(const std::array<Result, 3>& results)
{
    for (const Result r : results)
        if (r == Result::late)
            return "the adapter reports line changes late: use a larger --delay";
    if (results[0] == Result::fail || results[2] == Result::fail)
        return "a chip holds the data line low (try serbus recover), or DCD is miswired";
    if (results[1] == Result::fail)
        return "the data line does not follow: no interface on this port, the interface has no power (it takes "
               "+5 V from the unit), or DTR/DCD are not wired";
    return nullptr;
}

}  // namespace

int runCheck(const Port& port, const Invocation&, const Console& console)
{
    std::array<Result, 3> results{};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        results[i] = runStep(steps[i], port.base);
        console.out << steps[i].what
                    << (results[i] == Result::ok ? "ok" : results[i] == Result::late ? "FAIL (late)" : "FAIL")
                    << "\n";
    }
    console.out << "clock line (RTS):                        not read back on this interface, not tested\n"
                << "card present (DSR):                      not wired on this interface, not counted\n";
    if (const char* fault = verdict(results)) {
        console.err << "serbus: " << comports::printable(port.device) << ": " << fault << "\n";
        return exit_code::busSaidNo;
    }
    console.err << "serbus: " << comports::printable(port.device)
                << ": the interface answers: the data line follows DTR\n";
    return exit_code::done;
}

}  // namespace cli
