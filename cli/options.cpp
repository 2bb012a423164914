#include "options.h"

#include <getopt.h>

#include <charconv>
#include <climits>
#include <optional>
#include <string_view>

#include "com_ports.h"
#include "printable.h"
#include "sim_adapter.h"
#include "wording.h"

namespace cli {

const char* const helpText =
    R"(Usage: serbus [-d|--delay N] [-y|--yes] [-f|--force] [-a|--all] COMMAND [PORT] [ARGS...]
       serbus --help | --version
Drives an I2C bus through the modem lines of a serial port and its level
converter: DTR drives the data line, RTS the clock line, DCD reads the data
line back.

Commands:
  ports                  each COM name's device, where it came from and its
                         state; then the serial adapters present
  check PORT             self-test of the interface on PORT
  detect PORT            probe each 7-bit address 0x08 to 0x77, print a grid
  detect --bytes PORT    probe every address byte 0 to 254 as the panel's scan
                         does, print each one that answers, in decimal
  transfer PORT MSG...   one transaction; MSG is wLENGTH@ADDRESS BYTE... (a
                         write of LENGTH bytes) or rLENGTH@ADDRESS (a read)
  recover PORT           clock a chip that holds the data line low until it
                         lets go, then send a stop

PORT is COM1 to COM4 (see serbus ports), a device such as /dev/ttyUSB0 or
/dev/serial/by-id/..., or sim: the simulated site, new in every run
(sim:pl2303, sim:cached=16ms and the like put a model of an adapter before it).
Addresses are 7-bit: the relay chip at write address byte 0x76 is 0x3b.
Numbers are decimal, 0x hexadecimal or 0 octal; LENGTH is 1 to 255.

Options:
  -d, --delay N   bus delay in counts of 10 ns, 1 to 65535 (default 501,
                  waits of about 5 us: standard-mode I2C)
  -y, --yes       transfer without asking first
  -f, --force     drive a port that another program holds
  -a, --all       allow addresses 0x00 to 0x7f
      --bytes     detect the address bytes, as the panel's scan lists them
  -h, --help      show this text
  -V, --version   show the version

Exit codes: 0 done; 1 the bus said no (no acknowledge, self-test failed, data
line held low); 2 bad input, or the transfer declined; 3 port busy or
unreachable; 4 the output could not be written; 130, 143, 129, 131 ended by
SIGINT, SIGTERM, SIGHUP, SIGQUIT once the transaction under way was finished.
)";

namespace {

constexpr int bytesOption = 1000;

const option longOptions[] = {
    {"delay", required_argument, nullptr, 'd'}, {"yes", no_argument, nullptr, 'y'},
    {"force", no_argument, nullptr, 'f'},       {"all", no_argument, nullptr, 'a'},
    {"bytes", no_argument, nullptr, bytesOption}, {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},     {nullptr, 0, nullptr, 0},
};

std::string quoted(std::string_view s)
{
    return "'" + comports::printable(s) + "'";
}

// C notation: 16, 0x10, 020.  No sign, no blanks, nothing after the digits.
std::optional<unsigned long> number(std::string_view text)
{
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    } else if (text.size() > 1 && text[0] == '0') {
        base = 8;
        text.remove_prefix(1);
    }
    unsigned long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || end != text.data() + text.size())
        return std::nullopt;
    if (error == std::errc::result_out_of_range)
        return ULONG_MAX;  // all digits, too large for any range here
    return error == std::errc{} ? std::optional(value) : std::nullopt;
}

std::optional<Command> command(std::string_view name)
{
    const std::pair<std::string_view, Command> names[] = {{"ports", Command::ports},
                                                           {"check", Command::check},
                                                           {"detect", Command::detect},
                                                           {"transfer", Command::transfer},
                                                           {"recover", Command::recover}};
    for (const auto& [n, c] : names)
        if (n == name)
            return c;
    return std::nullopt;
}

bool validPort(std::string_view port)
{
    return comports::comNumber(port) || comports::isSimDevice(port) || port.find('/') != std::string_view::npos;
}

// What getopt_long refused: an unknown long option (optopt 0), a known long
// option given a value it does not take, or an unknown short option.
std::string badOption(std::string_view element)
{
    if (optopt == 0)
        return "unknown option " + quoted(element.substr(0, element.find('=')));
    for (const option& known : longOptions)
        if (known.name && known.val == optopt && element.starts_with("--" + std::string(known.name) + "="))
            return "option --" + std::string(known.name) + " takes no value";
    return "unknown option " + quoted(std::string("-") + static_cast<char>(optopt));
}

struct MessageHead {
    bool read;
    unsigned long length;
    unsigned long address;
};

std::optional<MessageHead> messageHead(std::string_view arg)
{
    const auto at = arg.find('@');
    if (arg.size() < 4 || (arg[0] != 'w' && arg[0] != 'r') || at == std::string_view::npos)
        return std::nullopt;
    const auto length = number(arg.substr(1, at - 1));
    const auto address = number(arg.substr(at + 1));
    if (!length || !address)
        return std::nullopt;
    return MessageHead{arg[0] == 'r', *length, *address};
}

// The messages of a transfer, every one checked.
std::variant<std::vector<Message>, BadInput> messages(const std::vector<std::string_view>& args, bool all)
{
    const unsigned lowest = all ? 0x00 : 0x08;
    const unsigned highest = all ? 0x7F : 0x77;
    std::vector<Message> found;
    for (std::size_t i = 0; i < args.size();) {
        const std::string_view arg = args[i++];
        const auto head = messageHead(arg);
        if (!head) {
            if (!found.empty() && !found.back().read && number(arg))
                return BadInput{"message " + std::to_string(found.size()) + " takes "
                                + counted(found.back().bytes.size(), "byte") + ": " + quoted(arg) + " is one too many"};
            return BadInput{quoted(arg) + " is not a message (wLENGTH@ADDRESS BYTE... or rLENGTH@ADDRESS)"};
        }
        if (head->length < 1 || head->length > 255)
            return BadInput{"length in " + quoted(arg) + " out of range (1 to 255)"};
        if (head->address < lowest || head->address > highest)
            return BadInput{"address in " + quoted(arg) + " out of range (" + hexByte(lowest) + " to "
                            + hexByte(highest) + (all ? ")" : "; -a allows 0x00 to 0x7f)")};
        Message message{head->read, static_cast<std::uint8_t>(head->address), static_cast<int>(head->length), {}};
        const std::string index = "message " + std::to_string(found.size() + 1);
        while (!message.read && message.bytes.size() < head->length) {
            if (i == args.size() || messageHead(args[i]))
                return BadInput{index + " " + quoted(arg) + " needs " + counted(head->length, "byte") + ", got "
                                + std::to_string(message.bytes.size())};
            const auto byte = number(args[i]);
            if (!byte || *byte > 255)
                return BadInput{"byte " + quoted(args[i]) + " of " + index + " is not a number from 0 to 255"};
            message.bytes.push_back(static_cast<std::uint8_t>(*byte));
            ++i;
        }
        found.push_back(std::move(message));
    }
    if (found.empty())
        return BadInput{"transfer needs at least one message after the port"};
    return found;
}

}  // namespace

Parsed parseArguments(int argc, char** argv)
{
    Invocation invocation;
    optind = 0;  // a fresh scan (GNU), for every call
    opterr = 0;
    for (;;) {
        const int option = getopt_long(argc, argv, ":d:yfahV", longOptions, nullptr);
        if (option == -1)
            break;
        switch (option) {
        case 'd': {
            const auto delay = number(optarg);
            if (!delay || *delay < 1 || *delay > 65535)
                return BadInput{"delay " + quoted(optarg) + (delay ? " out of range" : " is not a number")
                                + " (1 to 65535 counts of 10 ns)"};
            invocation.delay = static_cast<std::uint16_t>(*delay);
            break;
        }
        case 'y': invocation.yes = true; break;
        case 'f': invocation.force = true; break;
        case 'a': invocation.all = true; break;
        case bytesOption: invocation.bytes = true; break;
        case 'h': return ShowHelp{};
        case 'V': return ShowVersion{};
        case ':': return BadInput{"option -d (--delay) needs a value"};
        default: return BadInput{badOption(argv[optind - 1])};
        }
    }
    std::vector<std::string_view> rest(argv + optind, argv + argc);
    if (rest.empty())
        return BadInput{"no command given"};
    const auto chosen = command(rest[0]);
    if (!chosen)
        return BadInput{"unknown command " + quoted(rest[0])};
    invocation.command = *chosen;
    if (invocation.bytes && invocation.command != Command::detect)
        return BadInput{"--bytes belongs to detect"};
    if (invocation.command == Command::ports) {
        if (rest.size() > 1)
            return BadInput{"ports takes no argument, not " + quoted(rest[1])};
        return invocation;
    }
    if (rest.size() < 2)
        return BadInput{std::string(rest[0]) + " needs a PORT (COM1 to COM4, a device path, or sim)"};
    if (!validPort(rest[1]))
        return BadInput{"port " + quoted(rest[1]) + " is none of COM1 to COM4, a device path or sim"};
    invocation.port = rest[1];
    const std::vector<std::string_view> args(rest.begin() + 2, rest.end());
    if (invocation.command != Command::transfer) {
        if (!args.empty())
            return BadInput{std::string(rest[0]) + " takes only a PORT, not " + quoted(args[0])};
        return invocation;
    }
    auto parsed = messages(args, invocation.all);
    if (auto* bad = std::get_if<BadInput>(&parsed))
        return *bad;
    invocation.messages = std::get<std::vector<Message>>(std::move(parsed));
    return invocation;
}

}  // namespace cli
