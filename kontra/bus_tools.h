#pragma once
#include <optional>

class QString;

// The byte box's text as a whole number: leading blanks, an optional sign,
// then decimal digits or '$' and hex digits, and nothing after them.
std::optional<int> convertByteText(const QString& text);
