#include "transaction.h"

#include <cerrno>

#include "serbus.h"
#include "wording.h"

namespace cli {

namespace {

class Transaction {
public:
    Transaction(std::uint16_t base, std::uint16_t delay) : base_(base), delay_(delay) {}

    Sent send(const std::vector<Message>& messages, std::ostream* log)
    {
        Sent sent;
        errno = 0;
        START(base_);
        for (std::size_t i = 0; i < messages.size() && !lineFailed(sent); ++i) {
            if (i > 0 && !repeatedStart(sent))
                return sent;
            const Message& m = messages[i];
            const int number = static_cast<int>(i) + 1;
            if (log)
                *log << "serbus: message " << number << ": " << describeMessage(m) << "\n" << std::flush;
            if (!write(static_cast<std::uint8_t>(m.address << 1 | (m.read ? 1 : 0))))
                return lineFailed(sent) ? sent : end(sent, Failure{m.address, number, 0});
            for (std::size_t b = 0; b < m.bytes.size(); ++b)
                if (!write(m.bytes[b]))
                    return lineFailed(sent) ? sent : end(sent, Failure{m.address, number, static_cast<int>(b) + 1});
            if (m.read && !read(m.length, sent))
                return sent;
        }
        return lineFailed(sent) ? sent : end(sent, std::nullopt);
    }

private:
    // The library gave errno: it has ended the transfer with its stop.
    static bool lineFailed(Sent& sent)
    {
        sent.lineError = errno;
        return sent.lineError != 0;
    }

    bool write(std::uint8_t byte)
    {
        dataReleased_ = false;
        return PISIBYTE(byte, base_);
    }

    // False when a read failed; the bytes read so far mean nothing then.
    bool read(int length, Sent& sent)
    {
        std::vector<std::uint8_t> bytes;
        for (int i = 1; i < length && !lineFailed(sent); ++i)
            bytes.push_back(BERIBYTE(base_));
        if (!lineFailed(sent))
            bytes.push_back(BERIBYTELAST(base_));
        dataReleased_ = true;
        if (lineFailed(sent))
            return false;
        sent.reads.push_back(std::move(bytes));
        return true;
    }

    // From the clock low after a byte: data released, clock high, then START
    // makes the data line fall while the clock is high.  START would also
    // mend a transfer cut by a failure, so it is not given after one.
    bool repeatedStart(Sent& sent)
    {
        SDA(base_, 1);
        WAIT(delay_);
        SCL(base_, 1);
        WAIT(delay_);
        if (lineFailed(sent))
            return false;
        START(base_);
        return !lineFailed(sent);
    }

    // The data line low first if a read left it released, so that STOP
    // makes it rise while the clock is high.
    Sent end(Sent& sent, std::optional<Failure> failure)
    {
        if (dataReleased_) {
            SDA(base_, 0);
            WAIT(delay_);
        }
        if (!lineFailed(sent)) {
            STOP(base_);
            lineFailed(sent);
        }
        sent.failure = failure;
        return std::move(sent);
    }

    std::uint16_t base_;
    std::uint16_t delay_;
    bool dataReleased_ = false;
};

}  // namespace

std::string describeMessage(const Message& m)
{
    if (m.read)
        return "read " + counted(static_cast<unsigned long>(m.length), "byte") + " from " + hexByte(m.address);
    std::string text = "write " + counted(m.bytes.size(), "byte") + " to " + hexByte(m.address);
    if (!m.bytes.empty())
        text += ":";
    for (const std::uint8_t b : m.bytes)
        text += " " + hexByte(b);
    return text;
}

Sent sendTransaction(std::uint16_t base, std::uint16_t delay, const std::vector<Message>& messages,
                     std::ostream* log)
{
    return Transaction(base, delay).send(messages, log);
}

}  // namespace cli
