#pragma once
// One transaction of write and read messages, each message begun by its
// address byte, the messages joined by repeated starts, as i2ctransfer
// sends them; transfer, get, set and detect's probes are made of it.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "invocation.h"

namespace cli {

struct Failure {
    std::uint8_t address;
    int message;  // counted from 1
    int byte;     // 0: the address byte
};

// Not errnos: after the transaction's stop the data line read low, where
// no chip may hold it (every acknowledge and bit may have been that); or
// after its start it read high, where the bus holds it low (every missing
// acknowledge may have been that).
inline constexpr int dataLineLowAfterStop = -1;
inline constexpr int dataLineHighWhileHeldLow = -2;

// Whether the data line is read once after the start, held low there.
enum class StartCheck { none, heldLow };

struct Sent {
    std::optional<Failure> failure;  // the first missing acknowledge ended it
    int lineError = 0;               // a failed line access ended it (errno; the reads mean nothing),
                                     // or one of the two above
    std::vector<std::vector<std::uint8_t>> reads;  // each read message's bytes
};

// "write 2 bytes to 0x3b: 0x10 0x07", "read 1 byte from 0x3c".
std::string describeMessage(const Message& message);

// The messages as one transaction, ended by a real stop condition however
// it ends; a failed line access ends it at once (the library made the
// stop) and nothing more is sent.  With log, each message is written there
// as it is sent.  The data line is read where the bus holds it low before
// the stop of a transaction that ends with a read, and with heldLow after
// its start too; these reads move no line: where one reads high, the
// transaction goes on as it would, and fails after its stop.
Sent sendTransaction(std::uint16_t base, std::uint16_t delay, const std::vector<Message>& messages,
                     std::ostream* log = nullptr, StartCheck check = StartCheck::none);

}  // namespace cli
