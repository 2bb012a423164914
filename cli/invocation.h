#pragma once
// What the operator asked for, parsed and checked in full before any port is
// looked at.

#include <cstdint>
#include <string>
#include <vector>

namespace cli {

// The exit codes, documented in --help, the README and the man page.
namespace exit_code {
inline constexpr int done = 0;
inline constexpr int busSaidNo = 1;  // no acknowledge, self-test failed, data line held low
inline constexpr int usage = 2;      // bad input, or the operator declined
inline constexpr int portUnavailable = 3;
inline constexpr int outputLost = 4;  // the result could not be written (what the bus did, it did)
}  // namespace exit_code

enum class Command { ports, check, detect, transfer, recover };

// One message of a transfer: wLENGTH@ADDRESS BYTE... or rLENGTH@ADDRESS.
struct Message {
    bool read = false;
    std::uint8_t address = 0;  // 7-bit
    int length = 0;
    std::vector<std::uint8_t> bytes;  // a write's
};

struct Invocation {
    Command command = Command::ports;
    std::string port;  // as given: COM1..COM4, a device path or sim
    std::vector<Message> messages;
    std::uint16_t delay = 501;  // counts of 10 ns: waits of about 5 us
    bool yes = false;
    bool force = false;
    bool all = false;
    bool bytes = false;
};

}  // namespace cli
