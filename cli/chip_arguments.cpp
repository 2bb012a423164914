// The arguments of get, set and dump after the port, in the shapes of
// i2cget, i2cset and i2cdump.  Of their MODE letters, b (a register's byte)
// is the one mode these commands are; for another the refusal names the
// transfer line that does it.  The relay board's port chips have no
// registers, so a register form there (and dump, which writes each register
// number) is refused without --force, naming the form that does what was
// meant.
#include "arguments.h"
#include "printable.h"
#include "site_chips.h"
#include "wording.h"

namespace cli {

namespace {

// i2cget's, i2cset's and i2cdump's MODE: a letter, p (packet error
// checking) appended or not.  None of them reads as a number.
bool isMode(std::string_view word)
{
    return (word.size() == 1 || (word.size() == 2 && word[1] == 'p'))
           && std::string_view("bwWcsi").find(word[0]) != std::string_view::npos;
}

std::optional<BadInput> noPacketErrorChecking(std::string_view mode)
{
    if (mode.size() < 2)
        return std::nullopt;
    return BadInput{"mode " + quoted(mode) + " asks for packet error checking (PEC), which this bus does not do: "
                    "leave out the p"};
}

std::string transferLine(const Invocation& invocation, const std::string& messages)
{
    return "serbus transfer " + comports::printable(invocation.port) + " " + messages;
}

// "w3@0x48 0x10 0x34 0x12".
std::string writeMessage(std::uint8_t chip, const std::vector<unsigned>& bytes)
{
    std::string text = "w" + std::to_string(bytes.size()) + "@" + hexByte(chip);
    for (const unsigned b : bytes)
        text += " " + hexByte(b);
    return text;
}

// get's MODE other than b, with its chip and register: the line that reads it.
std::optional<BadInput> otherGetMode(std::string_view mode, std::optional<std::string_view> lengthText,
                                     std::uint8_t chip, std::uint8_t reg, const Invocation& invocation)
{
    if (auto bad = noPacketErrorChecking(mode))
        return bad;
    const std::string registerWritten = writeMessage(chip, {reg});
    const std::string notGets = "get reads one byte (mode b), not mode " + quoted(mode) + ": ";
    switch (mode[0]) {
    case 'w':
        return BadInput{notGets + transferLine(invocation, registerWritten + " r2")
                        + " reads the word, its low byte first"};
    case 'c':
        return BadInput{notGets + transferLine(invocation, registerWritten) + ", then serbus get "
                        + comports::printable(invocation.port) + " " + hexByte(chip)
                        + " write the register and read a byte in two transactions"};
    case 's':
        return BadInput{notGets + transferLine(invocation, registerWritten + " r33")
                        + " reads the block's count and up to 32 bytes after it"};
    case 'i': {
        const auto length = lengthText ? number(*lengthText) : std::optional<unsigned long>(32);
        if (!length || *length < 1 || *length > 32)
            return BadInput{"length " + quoted(*lengthText) + " of mode 'i' is not a number from 1 to 32"};
        return BadInput{notGets + transferLine(invocation, registerWritten + " r" + std::to_string(*length))
                        + " reads the block"};
    }
    }
    return BadInput{"mode " + quoted(mode) + " is none of i2cget's (b, w, c, s, i)"};
}

// set's MODE other than b: the line that writes it.  args: CHIP, the data
// address (a register, or mode c's byte) and the values.
std::optional<BadInput> otherSetMode(std::string_view mode, const std::vector<std::string_view>& args,
                                     std::uint8_t chip, std::uint8_t dataAddress, const Invocation& invocation)
{
    if (auto bad = noPacketErrorChecking(mode))
        return bad;
    if (invocation.access.mask || invocation.access.readBack)
        return BadInput{"-m and -r work on one byte (mode b), not with mode " + quoted(mode)};
    std::vector<unsigned> bytes{dataAddress};
    const std::string notSets = "set writes one byte (mode b), not mode " + quoted(mode) + ": ";
    const std::size_t values = args.size() - 2;
    switch (mode[0]) {
    case 'c':
        if (values > 0)
            return BadInput{"mode 'c' sends its one byte alone, without a VALUE"};
        return BadInput{"mode 'c' is set without a register: " + transferLine(invocation, writeMessage(chip, bytes))
                        + " sends the byte, as serbus set " + comports::printable(invocation.port) + " "
                        + hexByte(chip) + " " + hexByte(bytes[0]) + " does"};
    case 'w': {
        const auto word = values == 1 ? number(args[2]) : std::nullopt;
        if (!word || *word > 0xFFFF)
            return BadInput{"mode 'w' takes one VALUE from 0 to 65535"};
        bytes.push_back(static_cast<unsigned>(*word & 0xFF));
        bytes.push_back(static_cast<unsigned>(*word >> 8));
        return BadInput{notSets + transferLine(invocation, writeMessage(chip, bytes))
                        + " writes the word, its low byte first"};
    }
    case 'i':
    case 's': {
        if (values < 1 || values > 32)
            return BadInput{"mode " + quoted(mode) + " takes 1 to 32 VALUEs"};
        if (mode[0] == 's')
            bytes.push_back(static_cast<unsigned>(values));
        for (std::size_t i = 2; i < args.size(); ++i) {
            const auto value = byte(args[i], "value");
            if (auto* bad = std::get_if<BadInput>(&value))
                return *bad;
            bytes.push_back(std::get<std::uint8_t>(value));
        }
        return BadInput{notSets + transferLine(invocation, writeMessage(chip, bytes)) + " writes the block"
                        + (mode[0] == 's' ? ", its count first" : "")};
    }
    }
    return BadInput{"mode " + quoted(mode) + " is none of i2cset's (c, b, w, i, s)"};
}

// A port chip has no register: what the form would write, and the form
// that does what was meant.
BadInput portChipRefusal(std::uint8_t chip, const std::string& written, const std::string& meant)
{
    return BadInput{hexByte(chip) + " is a port chip of the relay board, which has no registers: " + written
                    + " would be written to its eight lines; " + meant + " (--force sends it all the same)"};
}

std::string setOptions(const ByteAccess& access)
{
    return (access.mask ? "-m " + hexByte(*access.mask) + " " : "") + (access.readBack ? "-r " : "");
}

}  // namespace

std::optional<BadInput> byteAccessArguments(const std::vector<std::string_view>& given, Invocation& invocation)
{
    const bool set = invocation.command == Command::set;
    const std::string name = set ? "set" : "get";
    const std::string port = comports::printable(invocation.port);
    ByteAccess& access = invocation.access;
    // get's MODE stands after its REGISTER (mode i may take a LENGTH after
    // it); set's at the end, after its values.
    std::vector<std::string_view> args = given;
    std::string_view mode;
    std::optional<std::string_view> lengthText;
    if (!set && args.size() >= 3 && isMode(args[2])) {
        mode = args[2];
        if (args.size() > (mode == "i" ? 4u : 3u))
            return BadInput{"get takes CHIP [REGISTER [MODE]], not also " + quoted(args[mode == "i" ? 4 : 3])};
        if (args.size() == 4)
            lengthText = args[3];
        args.resize(2);
    } else if (set && args.size() >= 2 && isMode(args.back())) {
        mode = args.back();
        args.pop_back();
    }
    const std::size_t fewest = set ? 2 : 1;
    if (args.size() < fewest)
        return BadInput{name + (set ? " needs a CHIP and a VALUE" : " needs a CHIP") + " after the port"};
    const auto chip = address(args[0], "chip address " + quoted(args[0]), invocation.all);
    if (auto* bad = std::get_if<BadInput>(&chip))
        return *bad;
    access.chip = std::get<std::uint8_t>(chip);
    const bool otherMode = !mode.empty() && mode != "b";
    // The register after the chip; set's mode c has a byte there, sent alone.
    const bool registerForm = set ? (otherMode ? mode[0] != 'c' : args.size() == 3) : args.size() == 2;
    std::uint8_t dataAddress = 0;
    if (registerForm || otherMode) {
        const auto reg = byte(args[1], registerForm ? "register" : "byte");
        if (auto* bad = std::get_if<BadInput>(&reg))
            return *bad;
        dataAddress = std::get<std::uint8_t>(reg);
    }
    if (registerForm && isPortChip(access.chip) && !invocation.force) {
        const std::string written = "the register number " + hexByte(dataAddress);
        if (!set)
            return portChipRefusal(access.chip, written,
                                   "serbus get " + port + " " + hexByte(access.chip) + " reads its byte");
        std::string value = "VALUE";
        if (!otherMode) {
            const auto typed = byte(args[2], "value");
            if (auto* bad = std::get_if<BadInput>(&typed))
                return *bad;
            value = hexByte(std::get<std::uint8_t>(typed));
        }
        return portChipRefusal(access.chip, written,
                               "serbus set " + setOptions(access) + port + " " + hexByte(access.chip) + " " + value
                                   + (access.mask ? " changes only the mask's bits" : " writes its byte"));
    }
    if (otherMode)
        return set ? otherSetMode(mode, args, access.chip, dataAddress, invocation)
                   : otherGetMode(mode, lengthText, access.chip, dataAddress, invocation);
    if (!mode.empty() && !registerForm)
        return BadInput{"mode 'b' (a register's byte) needs "
                        + std::string(set ? "a REGISTER and a VALUE" : "a REGISTER")};
    if (args.size() > fewest + 1)
        return BadInput{name + " takes " + (set ? "CHIP [REGISTER] VALUE" : "CHIP [REGISTER]") + ", not also "
                        + quoted(args[fewest + 1])};
    if (registerForm)
        access.reg = dataAddress;
    if (set) {
        const auto value = byte(args.back(), "value");
        if (auto* bad = std::get_if<BadInput>(&value))
            return *bad;
        access.value = std::get<std::uint8_t>(value);
    }
    return std::nullopt;
}

std::optional<BadInput> dumpArguments(const std::vector<std::string_view>& given, Invocation& invocation)
{
    std::vector<std::string_view> args = given;
    if (args.size() >= 2 && isMode(args.back())) {
        if (auto bad = noPacketErrorChecking(args.back()))
            return bad;
        if (args.back() != "b")
            return BadInput{"dump reads each register's byte (mode b), not mode " + quoted(args.back())};
        args.pop_back();
    }
    if (args.empty())
        return BadInput{"dump needs a CHIP after the port"};
    if (args.size() == 2)
        return BadInput{"dump takes FIRST and LAST together, not only " + quoted(args[1])};
    if (args.size() > 3)
        return BadInput{"dump takes CHIP [FIRST LAST], not also " + quoted(args[3])};
    const auto chip = address(args[0], "chip address " + quoted(args[0]), invocation.all);
    if (auto* bad = std::get_if<BadInput>(&chip))
        return *bad;
    invocation.access.chip = std::get<std::uint8_t>(chip);
    invocation.first = 0x00;
    invocation.last = 0xFF;
    if (args.size() == 3) {
        const auto first = byte(args[1], "first register");
        if (auto* bad = std::get_if<BadInput>(&first))
            return *bad;
        const auto last = byte(args[2], "last register");
        if (auto* bad = std::get_if<BadInput>(&last))
            return *bad;
        invocation.first = std::get<std::uint8_t>(first);
        invocation.last = std::get<std::uint8_t>(last);
        if (invocation.last < invocation.first)
            return BadInput{"last register " + hexByte(invocation.last) + " comes before the first, "
                            + hexByte(invocation.first)};
    }
    if (isPortChip(invocation.access.chip) && !invocation.force)
        return portChipRefusal(invocation.access.chip, "each register number, sent before its read,",
                               "serbus get " + comports::printable(invocation.port) + " "
                                   + hexByte(invocation.access.chip) + " reads its byte");
    return std::nullopt;
}

}  // namespace cli
