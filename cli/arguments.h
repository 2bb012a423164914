#pragma once
// The words after the command: numbers, addresses and bytes as i2c-tools
// read them, and each command's arguments after its port, checked in full.
// Every fault is a BadInput naming the word that is wrong.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "invocation.h"
#include "options.h"

namespace cli {

// Outside text as a message quotes it: 'frob', control characters escaped.
std::string quoted(std::string_view text);

// C notation: 16, 0x10, 020.  No sign, no blanks, nothing after the digits;
// all digits but too large for any range here reads as ULONG_MAX.
std::optional<unsigned long> number(std::string_view text);

// A 7-bit address: i2c-tools' 0x08-0x77, or 0x00-0x7f with all.  what names
// the word: "first address '0x03'", "address in 'r1@0x07'".
std::variant<std::uint8_t, BadInput> address(std::string_view text, const std::string& what, bool all);

// 0 to 255; what names the word: "register", "value".
std::variant<std::uint8_t, BadInput> byte(std::string_view text, const std::string& what);

// transfer's MSG...: every message checked, the suffixes' fills made.
std::variant<std::vector<Message>, BadInput> transferMessages(const std::vector<std::string_view>& args, bool all);

// get's CHIP [REGISTER [MODE]] and set's CHIP [REGISTER] VALUE [MODE], into
// invocation.access.
std::optional<BadInput> byteAccessArguments(const std::vector<std::string_view>& args, Invocation& invocation);

// dump's CHIP [FIRST LAST] [MODE], into access.chip, first and last.
std::optional<BadInput> dumpArguments(const std::vector<std::string_view>& args, Invocation& invocation);

}  // namespace cli
