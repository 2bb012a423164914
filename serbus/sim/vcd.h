#pragma once
// A VCD file of the two bus lines, for sigrok's I2C decoder and waveform
// viewers: 1 ns time scale, wires scl and sda at the top level.
//
// The trace is written to a regular file only.  A FIFO would block the
// program at the open, or end it with SIGPIPE once its reader left; a device
// is no place for it.  Anything else, and any file that cannot be written,
// gets one line on stderr and no trace; a write that fails later ends the
// trace with one line.  The simulated site runs on either way.

#include <cstdint>
#include <cstdio>
#include <string>

namespace serbus::sim {

class VcdTrace {
public:
    // Writes the header and both lines' levels at time 0.
    VcdTrace(const std::string& path, bool scl, bool sda);
    ~VcdTrace();
    VcdTrace(const VcdTrace&) = delete;
    VcdTrace& operator=(const VcdTrace&) = delete;

    // The lines at time ns; only changed lines are written.
    void lines(std::uint64_t ns, bool scl, bool sda);
    // Marks time ns, so the file runs to the end of the last wait.
    void mark(std::uint64_t ns);

private:
    void flush();

    std::string path_;
    std::FILE* file_ = nullptr;
    bool scl_;
    bool sda_;
};

}  // namespace serbus::sim
