// transfer's messages, as i2ctransfer reads them: wLENGTH[@ADDRESS] and its
// bytes, rLENGTH[@ADDRESS], the address carried over from the message
// before, and the suffixes that fill a write from its last byte given.
#include "arguments.h"
#include "wording.h"

namespace cli {

namespace {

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
// wrapping at 0xff), p i2ctransfer's pseudo-random sequence: b XORed with
// 0x1b, plus 0x0d (the carry dropped), rotated left by one bit.  That runs
// through all 256 bytes before it repeats, from any seed.
std::uint8_t following(std::uint8_t b, char suffix)
{
    switch (suffix) {
    case '+': return static_cast<std::uint8_t>(b + 1);
    case '-': return static_cast<std::uint8_t>(b - 1);
    case 'p': {
        const auto mixed = static_cast<std::uint8_t>((b ^ 0x1B) + 0x0D);
        return static_cast<std::uint8_t>(mixed << 1 | mixed >> 7);
    }
    default: return b;
    }
}

constexpr std::string_view suffixes = "=+-p";

}  // namespace

std::variant<std::vector<Message>, BadInput> transferMessages(const std::vector<std::string_view>& args, bool all)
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

}  // namespace cli
