#include "printable.h"

#include <cstdio>

namespace comports {

namespace {

unsigned char byteAt(std::string_view text, std::size_t i)
{
    return static_cast<unsigned char>(text[i]);
}

// The length of the valid UTF-8 sequence at the start of text, 0 for none:
// no overlong form (which a lax terminal could decode as ESC), no surrogate,
// nothing beyond U+10FFFF.
std::size_t sequenceLength(std::string_view text)
{
    const unsigned char lead = byteAt(text, 0);
    const std::size_t length = lead < 0x80   ? 1
                               : lead < 0xC2 ? 0
                               : lead < 0xE0 ? 2
                               : lead < 0xF0 ? 3
                               : lead < 0xF5 ? 4
                                             : 0;
    if (length == 0 || length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((byteAt(text, i) & 0xC0) != 0x80)
            return 0;
    const unsigned char second = length > 1 ? byteAt(text, 1) : 0;
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90)
        || (lead == 0xF4 && second > 0x8F))
        return 0;
    return length;
}

// C0 and DEL, and C1 (U+0080 to U+009F, written C2 80 to C2 9F).
bool isControl(std::string_view character)
{
    const unsigned char lead = byteAt(character, 0);
    return lead < 0x20 || lead == 0x7F || (lead == 0xC2 && byteAt(character, 1) < 0xA0);
}

// The format characters that show nothing yet change what a terminal shows
// of the rest: the byte-order mark U+FEFF, and the bidirectional controls
// U+061C, U+200E, U+200F, U+202A to U+202E and U+2066 to U+2069, which can
// reverse the text around them.
bool isInvisibleFormat(std::string_view character)
{
    const auto at = [&](std::size_t i) { return byteAt(character, i); };
    if (character.size() == 2)
        return at(0) == 0xD8 && at(1) == 0x9C;
    if (character.size() != 3)
        return false;
    if (at(0) == 0xEF)
        return at(1) == 0xBB && at(2) == 0xBF;
    return at(0) == 0xE2
           && ((at(1) == 0x80 && (at(2) == 0x8E || at(2) == 0x8F || (at(2) >= 0xAA && at(2) <= 0xAE)))
               || (at(1) == 0x81 && at(2) >= 0xA6 && at(2) <= 0xA9));
}

std::string escaped(unsigned char byte)
{
    switch (byte) {
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\\': return "\\\\";
    }
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02x", byte);
    return text;
}

}  // namespace

std::string printable(std::string_view text)
{
    std::string shown;
    while (!text.empty()) {
        const std::size_t length = sequenceLength(text);
        const std::string_view character = text.substr(0, length ? length : 1);
        if (length == 0 || isControl(character) || isInvisibleFormat(character) || character == "\\") {
            for (const char byte : character)
                shown += escaped(static_cast<unsigned char>(byte));
        } else {
            shown += character;
        }
        text.remove_prefix(character.size());
    }
    return shown;
}

}  // namespace comports
