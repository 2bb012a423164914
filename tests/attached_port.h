#pragma once
// Lines of the test's own (a simulated site, a recording fake) standing in
// for the serial port at a base address while this lives.

#include <cstdint>

#include "ports.h"

class AttachedPort {
public:
    AttachedPort(std::uint16_t base, serbus::LineAccess& lines) : base_(base)
    {
        serbus::attachPortForTesting(base, &lines);
    }
    ~AttachedPort() { serbus::attachPortForTesting(base_, nullptr); }
    AttachedPort(const AttachedPort&) = delete;
    AttachedPort& operator=(const AttachedPort&) = delete;

private:
    std::uint16_t base_;
};
