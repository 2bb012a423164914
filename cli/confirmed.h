#pragma once
// An answer that only a chip drives (a byte read, an acknowledge, an
// address found or not) is confirmed where the port's status may have
// shown it wrong: the transaction is made again until two tries give the
// same answer, four tries at most.  A try that the library failed because
// it proved the status stale (EAGAIN) is a try without an answer.
//
// When: never on a live port; on a cached one, a command's single
// transaction (get, set, transfer) and each address that detect finds
// (the answers a late or lost report can fake, cheap to ask again); on a
// port whose status has shown a late or a lost report (in doubt), every
// answer, each address and register too.
//
// Only a transaction that can be made again without harm is confirmed:
// one of the site's chips, which take the same bytes twice alike (a port
// chip's byte; a crosspoint chip's registers, read only after their number
// is written again, for its pointer moves on with every byte), or a probe.
// Elsewhere the answer stands unconfirmed, and on a port in doubt is said
// to be.

#include <ostream>
#include <string>
#include <vector>

#include "invocation.h"
#include "port.h"
#include "transaction.h"

namespace cli {

inline constexpr int mostTries = 4;

// True where the messages may be sent again without harm: every message to
// one of the site's chips, and a read of a crosspoint chip only after a
// write of its register number in the same transaction.
bool repeatable(const std::vector<Message>& messages);

enum class Confirm {
    inDoubt,          // only on a port in doubt (dump's registers)
    onAnyCache,       // on any cached port (get, set, transfer)
    foundOnAnyCache,  // a probe: on a port in doubt, and found on any cached port
};

// True when the port's status has shown a late or a lost report.
bool inDoubt(const Port& port);

// Why the messages cannot be sent again without harm, in a reason's words.
std::string whyNotRepeatable(const std::vector<Message>& messages);

// The transaction as sendTransaction sends it (each try written to log
// where given), confirmed where it must be and can be; after four tries
// without two alike the failure is EAGAIN.  An answer on a port in doubt
// that cannot be confirmed is said so on err.  An answer that every
// acknowledge went through is taken only where the data line then reads
// high (on any port: one status read), else the failure is
// dataLineLowAfterStop.
Sent sendConfirmed(const Port& port, std::uint16_t delay, const std::vector<Message>& messages, bool repeatable,
                   Confirm when, std::ostream& err, std::ostream* log = nullptr,
                   StartCheck check = StartCheck::none);

}  // namespace cli
