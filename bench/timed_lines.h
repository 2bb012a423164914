#pragma once
// A port that times every access and wait it passes on to other lines: the
// bus time of a handler is what it spent inside these calls.

#include <chrono>
#include <cstdint>

#include "platform/line_access.h"

class TimedLines final : public serbus::LineAccess {
public:
    explicit TimedLines(serbus::LineAccess& lines) : lines_(lines) {}

    std::uint64_t calls = 0;
    double insideNs = 0;

    void reset()
    {
        calls = 0;
        insideNs = 0;
    }

    void setControl(serbus::ModemControl bit, bool set) override
    {
        const auto start = Clock::now();
        lines_.setControl(bit, set);
        note(start);
    }
    std::uint8_t readStatus() override
    {
        const auto start = Clock::now();
        const std::uint8_t status = lines_.readStatus();
        note(start);
        return status;
    }
    void wait(std::uint32_t counts) override
    {
        const auto start = Clock::now();
        lines_.wait(counts);
        note(start);
    }
    void beginOperation() override { lines_.beginOperation(); }

private:
    using Clock = std::chrono::steady_clock;

    void note(Clock::time_point start)
    {
        insideNs += std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        ++calls;
    }

    serbus::LineAccess& lines_;
};
