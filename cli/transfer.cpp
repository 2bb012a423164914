// One transaction of write and read messages, each message begun by its
// address byte, the messages joined by repeated starts, as i2ctransfer
// sends them.
#include <optional>
#include <string>

#include "commands.h"
#include "interruption.h"
#include "printable.h"
#include "serbus.h"
#include "wording.h"

namespace cli {

void describeTransfer(const Port& port, const Invocation& invocation, std::ostream& err)
{
    err << "serbus: will send on " << comports::printable(port.device) << ", in one transaction:\n";
    int index = 0;
    for (const Message& m : invocation.messages) {
        err << "  message " << ++index << ": ";
        if (m.read) {
            err << "read " << counted(static_cast<unsigned long>(m.length), "byte") << " from " << hexByte(m.address)
                << "\n";
            continue;
        }
        err << "write " << counted(m.bytes.size(), "byte") << " to " << hexByte(m.address) << ":";
        for (const std::uint8_t b : m.bytes)
            err << " " << hexByte(b);
        err << "\n";
    }
}

namespace {

struct Failure {
    std::uint8_t address;
    int message;
    int byte;  // 0: the address byte
};

class Transaction {
public:
    Transaction(std::uint16_t base, std::uint16_t delay) : base_(base), delay_(delay) {}

    // The messages as one transaction; the first missing acknowledge ends it.
    std::optional<Failure> send(const std::vector<Message>& messages, std::vector<std::vector<std::uint8_t>>& reads)
    {
        START(base_);
        for (std::size_t i = 0; i < messages.size(); ++i) {
            if (i > 0)
                repeatedStart();
            const Message& m = messages[i];
            const int number = static_cast<int>(i) + 1;
            if (!write(static_cast<std::uint8_t>(m.address << 1 | (m.read ? 1 : 0))))
                return end(Failure{m.address, number, 0});
            for (std::size_t b = 0; b < m.bytes.size(); ++b)
                if (!write(m.bytes[b]))
                    return end(Failure{m.address, number, static_cast<int>(b) + 1});
            if (m.read)
                reads.push_back(read(m.length));
        }
        return end(std::nullopt);
    }

private:
    bool write(std::uint8_t byte)
    {
        dataReleased_ = false;
        return PISIBYTE(byte, base_);
    }

    std::vector<std::uint8_t> read(int length)
    {
        std::vector<std::uint8_t> bytes;
        for (int i = 1; i < length; ++i)
            bytes.push_back(BERIBYTE(base_));
        bytes.push_back(BERIBYTELAST(base_));
        dataReleased_ = true;
        return bytes;
    }

    // From the clock low after a byte: data released, clock high, then START
    // makes the data line fall while the clock is high.
    void repeatedStart()
    {
        SDA(base_, 1);
        WAIT(delay_);
        SCL(base_, 1);
        WAIT(delay_);
        START(base_);
    }

    // The data line low first if a read left it released, so that STOP
    // makes it rise while the clock is high.
    std::optional<Failure> end(std::optional<Failure> failure)
    {
        if (dataReleased_) {
            SDA(base_, 0);
            WAIT(delay_);
        }
        STOP(base_);
        return failure;
    }

    std::uint16_t base_;
    std::uint16_t delay_;
    bool dataReleased_ = false;
};

}  // namespace

int runTransfer(const Port& port, const Invocation& invocation, const Console& console)
{
    std::vector<std::vector<std::uint8_t>> reads;
    const auto failure = Transaction(port.base, invocation.delay).send(invocation.messages, reads);
    if (failure) {
        console.err << "serbus: no acknowledge from " << hexByte(failure->address) << " (message " << failure->message
                    << ", " << (failure->byte ? "byte " + std::to_string(failure->byte) : std::string("address"))
                    << ")\n";
        return interruption() ? interruptedExitCode() : exit_code::busSaidNo;
    }
    for (const auto& bytes : reads) {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            console.out << (i ? " " : "") << hexByte(bytes[i]);
        console.out << "\n";
    }
    return interruption() ? interruptedExitCode() : exit_code::done;
}

}  // namespace cli
