#include "transaction.h"

#include <cerrno>

#include "serbus.h"
#include "wording.h"

namespace cli {

namespace {

class Transaction {
public:
    Transaction(std::uint16_t base, std::uint16_t delay) : base_(base), delay_(delay) {}

    Sent send(const std::vector<Message>& messages, std::ostream* log, StartCheck check)
    {
        onBus([&] { START(base_); });
        if (check == StartCheck::heldLow)
            onBus([&] { readHighWhileHeldLow_ = DCD(base_) == 1; });
        for (std::size_t i = 0; i < messages.size() && !failed(); ++i) {
            if (i > 0 && !repeatedStart())
                return sent_;
            const Message& m = messages[i];
            const int number = static_cast<int>(i) + 1;
            if (log)
                *log << "serbus: message " << number << ": " << describeMessage(m) << "\n" << std::flush;
            if (!write(static_cast<std::uint8_t>(m.address << 1 | (m.read ? 1 : 0))))
                return end(Failure{m.address, number, 0});
            for (std::size_t b = 0; b < m.bytes.size(); ++b)
                if (!write(m.bytes[b]))
                    return end(Failure{m.address, number, static_cast<int>(b) + 1});
            if (m.read)
                read(m.length);
        }
        return end(std::nullopt);
    }

private:
    // One call of the library's; a failure it tells in errno is kept: the
    // library has then ended the transfer with its stop, and nothing more
    // is sent.  errno is looked at right after the call, before anything
    // else (a log line into a closed pipe) can set it.
    template <typename Call>
    void onBus(Call call)
    {
        if (failed())
            return;
        errno = 0;
        call();
        sent_.lineError = errno;
    }

    bool failed() const { return sent_.lineError != 0; }

    bool write(std::uint8_t byte)
    {
        bool acknowledged = false;
        dataReleased_ = false;
        onBus([&] { acknowledged = PISIBYTE(byte, base_) == 1; });
        return acknowledged && !failed();
    }

    // The bytes read are kept only when every read went through.
    void read(int length)
    {
        std::vector<std::uint8_t> bytes;
        for (int i = 1; i < length; ++i)
            onBus([&] { bytes.push_back(BERIBYTE(base_)); });
        onBus([&] { bytes.push_back(BERIBYTELAST(base_)); });
        dataReleased_ = true;
        if (!failed())
            sent_.reads.push_back(std::move(bytes));
    }

    // From the clock low after a byte: data released, clock high, then START
    // makes the data line fall while the clock is high.  START would also
    // mend a transfer cut by a failure, so it is not given after one.
    bool repeatedStart()
    {
        onBus([&] {
            SDA(base_, 1);
            WAIT(delay_);
            SCL(base_, 1);
            WAIT(delay_);
        });
        onBus([&] { START(base_); });
        return !failed();
    }

    // The data line low first if a read left it released, so that STOP
    // makes it rise while the clock is high; held so, it must read low, or
    // a status stuck high may have read the last bits.  After a failure the
    // library's stop has ended it already.
    Sent end(std::optional<Failure> failure)
    {
        if (dataReleased_) {
            onBus([&] {
                SDA(base_, 0);
                WAIT(delay_);
            });
            onBus([&] { readHighWhileHeldLow_ = readHighWhileHeldLow_ || DCD(base_) == 1; });
        }
        onBus([&] { STOP(base_); });
        if (!failed())
            sent_.failure = failure;
        if (!failed() && readHighWhileHeldLow_)
            sent_.lineError = dataLineHighWhileHeldLow;
        return std::move(sent_);
    }

    std::uint16_t base_;
    std::uint16_t delay_;
    bool dataReleased_ = false;
    bool readHighWhileHeldLow_ = false;
    Sent sent_;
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
                     std::ostream* log, StartCheck check)
{
    return Transaction(base, delay).send(messages, log, check);
}

}  // namespace cli
