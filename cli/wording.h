#pragma once
// How the tool writes bytes and counts for the operator.

#include <cstddef>
#include <cstdio>
#include <string>

namespace cli {

// 0x3b: two lower-case hex digits, as i2c-tools write them.
inline std::string hexByte(unsigned byte)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02x", byte & 0xFF);
    return text;
}

// "1 byte", "2 bytes".
inline std::string counted(std::size_t n, const std::string& word)
{
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

}  // namespace cli
