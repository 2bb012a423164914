#include "arguments.h"

#include <charconv>
#include <climits>

#include "printable.h"
#include "wording.h"

namespace cli {

std::string quoted(std::string_view text)
{
    return "'" + comports::printable(text) + "'";
}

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
        return ULONG_MAX;
    return error == std::errc{} ? std::optional(value) : std::nullopt;
}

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

}  // namespace cli
