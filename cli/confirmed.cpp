#include "confirmed.h"

#include <algorithm>
#include <cerrno>

#include "bus_steps.h"
#include "interruption.h"
#include "library_report.h"
#include "printable.h"
#include "serbus.h"
#include "site_chips.h"
#include "wording.h"

namespace cli {

namespace {

bool isCrosspointChip(unsigned address)
{
    return isSiteChip(address) && !isPortChip(address);
}

bool sameAnswer(const Sent& a, const Sent& b)
{
    const bool sameFailure = a.failure.has_value() == b.failure.has_value()
                             && (!a.failure
                                 || (a.failure->address == b.failure->address
                                     && a.failure->message == b.failure->message && a.failure->byte == b.failure->byte));
    return sameFailure && a.reads == b.reads;
}

bool cached(const Port& port)
{
    const auto report = port.reports ? port.reports->latest(port.com) : std::nullopt;
    return report && report->delay.kind != comports::StatusDelay::Kind::live;
}

bool mustConfirm(const Port& port, Confirm when, const Sent& answer)
{
    if (inDoubt(port))
        return true;
    const bool found = !answer.failure;
    return cached(port) && (when == Confirm::onAnyCache || (when == Confirm::foundOnAnyCache && found));
}

void sayUnconfirmed(const Port& port, const std::vector<Message>& messages, std::ostream& err)
{
    err << "serbus: " << comports::printable(port.device)
        << ": the status has shown a report late or lost, and this answer is not confirmed: "
        << whyNotRepeatable(messages) << "\n";
}

// After the stop no chip drives the data line: it reads high, or every
// acknowledge and bit of the answer may have been a line held low (a chip
// that did not let go, a status that stopped following).  An answer that
// met a missing acknowledge has seen the line high.
Sent checkedAfterStop(const Port& port, Sent sent)
{
    if (sent.lineError || sent.failure)  // a missing acknowledge read the line high
        return sent;
    bool readsHigh = true;
    if (const int error = lineFailure([&] { readsHigh = DCD(port.base) == 1; }))
        sent.lineError = error;
    else if (!readsHigh)
        sent.lineError = dataLineLowAfterStop;
    return sent;
}

}  // namespace

std::string whyNotRepeatable(const std::vector<Message>& messages)
{
    std::uint8_t chip = messages.front().address;
    for (const Message& m : messages)
        if (!isSiteChip(m.address))
            chip = m.address;
    return isSiteChip(chip) ? "a crosspoint chip's register is read again only after its number is written"
                            : hexByte(chip) + " is no chip of the site's, which a second try could change";
}

bool repeatable(const std::vector<Message>& messages)
{
    std::vector<std::uint8_t> pointed;  // crosspoint chips whose register number was written
    for (const Message& m : messages) {
        if (!isSiteChip(m.address))
            return false;
        if (!isCrosspointChip(m.address))
            continue;
        if (!m.read && !m.bytes.empty())
            pointed.push_back(m.address);
        else if (m.read && std::find(pointed.begin(), pointed.end(), m.address) == pointed.end())
            return false;
    }
    return true;
}

bool inDoubt(const Port& port)
{
    const auto report = port.reports ? port.reports->latest(port.com) : std::nullopt;
    return report && report->inDoubt();
}

Sent sendConfirmed(const Port& port, std::uint16_t delay, const std::vector<Message>& messages, bool repeatable,
                   Confirm when, std::ostream& err, std::ostream* log, StartCheck check)
{
    std::vector<Sent> answers;
    for (int tries = 1; tries <= mostTries; ++tries) {
        if (log && tries > 1)
            *log << "serbus: try " << tries << ", to confirm the answer\n";
        Sent sent = sendTransaction(port.base, delay, messages, log, check);
        const bool stale = sent.lineError == EAGAIN;
        if ((sent.lineError && !stale) || interruption())
            return sent;
        if (!repeatable) {
            if (!stale && inDoubt(port))
                sayUnconfirmed(port, messages, err);
            return checkedAfterStop(port, std::move(sent));
        }
        if (stale)
            continue;
        if (!mustConfirm(port, when, sent))
            return checkedAfterStop(port, std::move(sent));
        for (const Sent& answer : answers)
            if (sameAnswer(answer, sent))
                return checkedAfterStop(port, std::move(sent));
        answers.push_back(std::move(sent));
    }
    Sent unconfirmed;
    unconfirmed.lineError = EAGAIN;
    return unconfirmed;
}

}  // namespace cli
