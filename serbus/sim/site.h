#pragma once
// The simulated site: the level-converter interface and the two modules on
// its bus, seen from the port's modem lines.
//
//   DTR set pulls the data line low, RTS set pulls the clock low, DCD reads
//   the inverted data line, DSR is not wired.  The data line is the wired-AND
//   of the master and every chip; only the master drives the clock.
//
//   Relay board: port chips at 0x76, 0x78, 0x7A, each latching the byte
//   written (0xFF at power-on) and returning it when read.
//   Crosspoint: chips at 0x90, 0x92, 0x94, 0x96 with registers 0 select,
//   1 control, 2 enable; the first data byte sets the register pointer, later
//   bytes write and advance it, wrapping from 2 to 0.  Reads return the
//   register at the pointer and advance it.
//
// The transcript lists decoded bus events in sigrok's words: S, Sr, P,
// AW:3B / AR:3B (7-bit address), DW:10 / DR:10, A, N.
//
// It takes no lock of its own: behind a COM port, the port registry holds
// the port's lock around every operation.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/line_access.h"

namespace serbus::sim {

class Site : public LineAccess {
public:
    // All seven chips present, lines released.  With a trace path, the two
    // bus lines are written to that file as a VCD.
    explicit Site(const std::string& tracePath = {});
    ~Site() override;
    Site(const Site&) = delete;
    Site& operator=(const Site&) = delete;

    void setControl(ModemControl bit, bool set) override;
    std::uint8_t readStatus() override;
    void wait(std::uint32_t counts) override;

    // Faults.
    void removeChip(std::uint8_t writeAddress);
    void holdDataLow(bool held);

    // Chip state.  latch() is for the port chips, registers() for the
    // crosspoint chips (select, control, enable); the setters preload them.
    std::uint8_t latch(std::uint8_t writeAddress) const;
    void setLatch(std::uint8_t writeAddress, std::uint8_t value);
    std::array<std::uint8_t, 3> registers(std::uint8_t writeAddress) const;
    void setRegisters(std::uint8_t writeAddress, std::array<std::uint8_t, 3> values);

    // Observation.
    const std::vector<std::string>& transcript() const;
    std::string transcriptText() const;  // tokens joined with single blanks
    int transactions() const;             // start conditions (S and Sr) seen
    void clearTranscript();

    struct Counts {
        std::uint64_t controlUpdates = 0;
        std::uint64_t statusReads = 0;
        std::uint64_t waits = 0;
        std::uint64_t waitCounts = 0;
    };
    Counts counts() const;

    bool dataLine() const;   // true when high
    bool clockLine() const;  // true when high

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace serbus::sim
