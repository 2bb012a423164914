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
  detect [-q|-r] PORT [FIRST LAST]
                         probe each 7-bit address 0x08 to 0x77 (or FIRST to
                         LAST), print a grid, a row as soon as it is done;
                         -q probes with a quick write, -r with a one-byte
                         read; by default a quick write, but a read at
                         0x30-0x37 and 0x50-0x5f
  detect --bytes PORT    probe every address byte 0 to 254 as the panel's scan
                         does, print each one that answers, in decimal
  transfer [-v] PORT MSG...
                         one transaction; MSG is wLENGTH@ADDRESS BYTE... (a
                         write of LENGTH bytes, 0 to 255) or rLENGTH@ADDRESS
                         (a read, 1 to 255); without @ADDRESS the previous
                         message's; the last BYTE given may end in = (repeat),
                         + (count up), - (count down) or p (pseudo-random) to
                         fill the message
  get [-v] PORT CHIP [REGISTER]
                         read one byte, printed as 0x5a: the chip's, or the
                         register's (written first, then a repeated start)
  set [-v] [-m MASK] PORT CHIP [REGISTER] VALUE
                         write one byte, to the chip or to a register; with
                         -m the byte is read first and only the mask's bits
                         change
  recover PORT           clock a chip that holds the data line low until it
                         lets go, then send a stop

PORT is COM1 to COM4 (see serbus ports), a device such as /dev/ttyUSB0 or
/dev/serial/by-id/..., or sim: the simulated site, new in every run
(sim:pl2303, sim:cached=16ms and the like put a model of an adapter before it).
Addresses are 7-bit: the relay chip at write address byte 0x76 is 0x3b.
Numbers are decimal, 0x hexadecimal or 0 octal.

Options:
  -d, --delay N   bus delay in counts of 10 ns, 1 to 65535 (default 501,
                  waits of about 5 us: standard-mode I2C)
  -y, --yes       transfer, get or set without asking first
  -f, --force     drive a port that another program holds
  -a, --all       allow addresses 0x00 to 0x7f
  -q, -r          detect with quick writes, or with one-byte reads
      --bytes     detect the address bytes, as the panel's scan lists them
  -m, --mask M    set only the bits of M
  -v, --verbose   say each message on stderr as it is sent
  -h, --help      show this text
  -V, --version   show the version

Exit codes: 0 done; 1 the bus said no (no acknowledge, self-test failed, data
line held low); 2 bad input, or declined at the question; 3 port busy or
unreachable, or gone during the command; 4 the output could not be written;
130, 143, 129, 131 ended by SIGINT, SIGTERM, SIGHUP, SIGQUIT once the
transaction under way was finished.
)";

namespace {

constexpr int bytesOption = 1000;

const option longOptions[] = {
    {"delay", required_argument, nullptr, 'd'}, {"yes", no_argument, nullptr, 'y'},
    {"force", no_argument, nullptr, 'f'},       {"all", no_argument, nullptr, 'a'},
    {"bytes", no_argument, nullptr, bytesOption}, {"mask", required_argument, nullptr, 'm'},
    {"verbose", no_argument, nullptr, 'v'},     {"help", no_argument, nullptr, 'h'},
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

const std::pair<std::string_view, Command> commandNames[] = {
    {"ports", Command::ports}, {"check", Command::check}, {"detect", Command::detect}, {"transfer", Command::transfer},
    {"get", Command::get},     {"set", Command::set},     {"recover", Command::recover}};

std::optional<Command> command(std::string_view name)
{
    for (const auto& [n, c] : commandNames)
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

// The 7-bit addresses a command may name: i2c-tools' 0x08-0x77, or all with
// -a.  what names the text: "first address '0x03'", "address in 'r1@0x07'".
std::variant<std::uint8_t, BadInput> address(std::string_view text, const std::string& what, bool all)
{
    const unsigned lowest = all ? 0x00 : 0x08;
    const unsigned highest = all ? 0x7F : 0x77;
    const auto value = number(text);
    if (!value)
        return BadInput{what + " is not a number"};
    if (*value < lowest || *value > highest)
        return BadInput{what + " out of range (" + hexByte(lowest) + " to " + hexByte(highest)
                        + (all ? ")" : "; -a allows 0x00 to 0x7f)")};
    return static_cast<std::uint8_t>(*value);
}

std::variant<std::uint8_t, BadInput> byte(std::string_view text, const std::string& what)
{
    const auto value = number(text);
    if (!value || *value > 255)
        return BadInput{what + " " + quoted(text) + " is not a number from 0 to 255"};
    return static_cast<std::uint8_t>(*value);
}

bool isMessageHead(std::string_view arg)
{
    return !arg.empty() && (arg[0] == 'w' || arg[0] == 'r');
}

// wLENGTH[@ADDRESS] or rLENGTH[@ADDRESS], each part checked; without
// @ADDRESS the previous message's address, as i2ctransfer reads it.
std::variant<Message, BadInput> messageHead(std::string_view arg, const std::vector<Message>& before, bool all)
{
    Message message;
    message.read = arg[0] == 'r';
    const auto at = arg.find('@');
    const std::string_view lengthText = arg.substr(1, at == std::string_view::npos ? std::string_view::npos : at - 1);
    const auto length = number(lengthText);
    if (!length)
        return BadInput{"length in " + quoted(arg) + (lengthText.empty() ? " is missing" : " is not a number")
                        + " (wLENGTH@ADDRESS BYTE... or rLENGTH@ADDRESS)"};
    if (message.read && *length == 0)
        return BadInput{"length in " + quoted(arg) + " out of range (1 to 255): a read of no byte is refused, as a "
                        "chip that acknowledged its read address starts to send and may hold the data line low"};
    if (*length > 255)
        return BadInput{"length in " + quoted(arg) + " out of range (" + (message.read ? "1" : "0") + " to 255)"};
    message.length = static_cast<int>(*length);
    if (at == std::string_view::npos) {
        if (before.empty())
            return BadInput{quoted(arg) + " has no @ADDRESS, and no message before it to take one from"};
        message.address = before.back().address;
        return message;
    }
    if (at + 1 == arg.size())
        return BadInput{quoted(arg) + " has no address after the '@'"};
    auto chip = address(arg.substr(at + 1), "address in " + quoted(arg), all);
    if (auto* bad = std::get_if<BadInput>(&chip))
        return *bad;
    message.address = std::get<std::uint8_t>(chip);
    return message;
}

// The byte after b in a suffix's fill: = the same, + and - counting (and
// wrapping at 0xff), p an 8-bit Galois LFSR (shift right, XOR 0xb8 when the
// bit shifted out is 1): 255 bytes before it repeats; a seed of 0 stays 0.
std::uint8_t following(std::uint8_t b, char suffix)
{
    switch (suffix) {
    case '+': return static_cast<std::uint8_t>(b + 1);
    case '-': return static_cast<std::uint8_t>(b - 1);
    case 'p': return static_cast<std::uint8_t>((b >> 1) ^ ((b & 1) ? 0xB8 : 0));
    default: return b;
    }
}

constexpr std::string_view suffixes = "=+-p";

// The messages of a transfer, every one checked.
std::variant<std::vector<Message>, BadInput> messages(const std::vector<std::string_view>& args, bool all)
{
    std::vector<Message> found;
    std::string filledBy;  // the byte whose suffix filled the last message
    for (std::size_t i = 0; i < args.size();) {
        const std::string_view arg = args[i++];
        if (!isMessageHead(arg)) {
            if (!found.empty() && !found.back().read && number(arg))
                return BadInput{"message " + std::to_string(found.size()) + " takes "
                                + counted(found.back().bytes.size(), "byte")
                                + (filledBy.empty() ? "" : ", filled by the suffix of " + filledBy) + ": "
                                + quoted(arg) + " is one too many"};
            return BadInput{quoted(arg) + " is not a message (wLENGTH[@ADDRESS] BYTE... or rLENGTH[@ADDRESS])"};
        }
        auto head = messageHead(arg, found, all);
        if (auto* bad = std::get_if<BadInput>(&head))
            return *bad;
        Message message = std::get<Message>(std::move(head));
        const std::string index = "message " + std::to_string(found.size() + 1);
        const auto length = static_cast<std::size_t>(message.length);
        filledBy.clear();
        while (!message.read && message.bytes.size() < length) {
            if (i == args.size() || isMessageHead(args[i]))
                return BadInput{index + " " + quoted(arg) + " needs " + counted(length, "byte") + ", got "
                                + std::to_string(message.bytes.size())};
            std::string_view text = args[i++];
            const char suffix = text.size() > 1 && suffixes.find(text.back()) != std::string_view::npos ? text.back() : 0;
            auto value = byte(suffix ? text.substr(0, text.size() - 1) : text, "byte");
            if (std::holds_alternative<BadInput>(value))
                return BadInput{"byte " + quoted(text) + " of " + index + " is not a number from 0 to 255"
                                + (suffix ? std::string(" followed by ") + suffix : "")};
            message.bytes.push_back(std::get<std::uint8_t>(value));
            if (suffix) {
                filledBy = quoted(text);
                while (message.bytes.size() < length)
                    message.bytes.push_back(following(message.bytes.back(), suffix));
            }
        }
        found.push_back(std::move(message));
    }
    if (found.empty())
        return BadInput{"transfer needs at least one message after the port"};
    return found;
}

// detect's [FIRST LAST].
std::optional<BadInput> detectRange(const std::vector<std::string_view>& args, Invocation& invocation)
{
    if (args.empty()) {
        invocation.first = invocation.all ? 0x00 : 0x08;
        invocation.last = invocation.all ? 0x7F : 0x77;
        return std::nullopt;
    }
    if (invocation.bytes)
        return BadInput{"--bytes probes every address byte: no range"};
    if (args.size() != 2)
        return BadInput{args.size() == 1 ? "detect takes FIRST and LAST together, not only " + quoted(args[0])
                                         : "detect takes a PORT and at most FIRST LAST, not also " + quoted(args[2])};
    const auto first = address(args[0], "first address " + quoted(args[0]), invocation.all);
    if (auto* bad = std::get_if<BadInput>(&first))
        return *bad;
    const auto last = address(args[1], "last address " + quoted(args[1]), invocation.all);
    if (auto* bad = std::get_if<BadInput>(&last))
        return *bad;
    invocation.first = std::get<std::uint8_t>(first);
    invocation.last = std::get<std::uint8_t>(last);
    if (invocation.last < invocation.first)
        return BadInput{"last address " + hexByte(invocation.last) + " comes before the first, "
                        + hexByte(invocation.first)};
    return std::nullopt;
}

// get's CHIP [REGISTER], set's CHIP [REGISTER] VALUE.
std::optional<BadInput> byteAccess(const std::vector<std::string_view>& args, Invocation& invocation)
{
    const bool set = invocation.command == Command::set;
    const std::string name = set ? "set" : "get";
    const std::size_t fewest = set ? 2 : 1;
    if (args.size() < fewest)
        return BadInput{name + (set ? " needs a CHIP and a VALUE" : " needs a CHIP") + " after the port"};
    if (args.size() > fewest + 1)
        return BadInput{name + " takes " + (set ? "CHIP [REGISTER] VALUE" : "CHIP [REGISTER]") + ", not also "
                        + quoted(args[fewest + 1])};
    ByteAccess& access = invocation.access;
    const auto chip = address(args[0], "chip address " + quoted(args[0]), invocation.all);
    if (auto* bad = std::get_if<BadInput>(&chip))
        return *bad;
    access.chip = std::get<std::uint8_t>(chip);
    if (args.size() == fewest + 1) {
        const auto reg = byte(args[1], "register");
        if (auto* bad = std::get_if<BadInput>(&reg))
            return *bad;
        access.reg = std::get<std::uint8_t>(reg);
    }
    if (set) {
        const auto value = byte(args.back(), "value");
        if (auto* bad = std::get_if<BadInput>(&value))
            return *bad;
        access.value = std::get<std::uint8_t>(value);
    }
    return std::nullopt;
}

}  // namespace

std::string_view commandName(Command command)
{
    for (const auto& [n, c] : commandNames)
        if (c == command)
            return n;
    return {};
}

Parsed parseArguments(int argc, char** argv)
{
    Invocation invocation;
    optind = 0;  // a fresh scan (GNU), for every call
    opterr = 0;
    for (;;) {
        const int option = getopt_long(argc, argv, ":d:yfahVqrm:v", longOptions, nullptr);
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
        case 'm': {
            const auto mask = byte(optarg, "mask");
            if (auto* bad = std::get_if<BadInput>(&mask))
                return *bad;
            if (std::get<std::uint8_t>(mask) == 0)
                return BadInput{"mask " + quoted(optarg) + " changes no bit"};
            invocation.access.mask = std::get<std::uint8_t>(mask);
            break;
        }
        case 'q':
        case 'r': {
            const Probe probe = option == 'q' ? Probe::quickWrite : Probe::read;
            if (invocation.probe != Probe::usual && invocation.probe != probe)
                return BadInput{"-q and -r exclude each other"};
            invocation.probe = probe;
            break;
        }
        case 'y': invocation.yes = true; break;
        case 'f': invocation.force = true; break;
        case 'a': invocation.all = true; break;
        case 'v': invocation.verbose = true; break;
        case bytesOption: invocation.bytes = true; break;
        case 'h': return ShowHelp{};
        case 'V': return ShowVersion{};
        case ':':
            return BadInput{optopt == 'm' ? "option -m (--mask) needs a value" : "option -d (--delay) needs a value"};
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
    const bool detect = invocation.command == Command::detect;
    if (invocation.bytes && !detect)
        return BadInput{"--bytes belongs to detect"};
    if (invocation.probe != Probe::usual && !detect)
        return BadInput{"-q and -r belong to detect"};
    if (invocation.bytes && invocation.probe != Probe::usual)
        return BadInput{"--bytes probes every address byte as the panel's scan does: no -q or -r"};
    if (invocation.access.mask && invocation.command != Command::set)
        return BadInput{"-m (--mask) belongs to set"};
    if (invocation.verbose && !asksBeforeSending(invocation.command))
        return BadInput{"-v (--verbose) belongs to transfer, get and set"};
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
    std::optional<BadInput> bad;
    switch (invocation.command) {
    case Command::detect: bad = detectRange(args, invocation); break;
    case Command::get:
    case Command::set: bad = byteAccess(args, invocation); break;
    case Command::transfer: {
        auto parsed = messages(args, invocation.all);
        if (auto* refused = std::get_if<BadInput>(&parsed))
            return *refused;
        invocation.messages = std::get<std::vector<Message>>(std::move(parsed));
        break;
    }
    default:
        if (!args.empty())
            bad = BadInput{std::string(rest[0]) + " takes only a PORT, not " + quoted(args[0])};
    }
    if (bad)
        return *bad;
    return invocation;
}

}  // namespace cli
