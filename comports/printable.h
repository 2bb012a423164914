#pragma once
// Outside text (a line of a file, a device name, an argument, a process's
// name) as a message may show it: a control character written raw could
// drive the operator's terminal, so each one is shown escaped.

#include <string>
#include <string_view>

namespace comports {

// The text with every control character (C0, DEL, C1), the byte-order mark
// and the bidirectional controls (which can reorder what a terminal shows),
// and every byte that is not part of valid UTF-8 escaped as \t, \n, \r or
// \xNN, and a backslash as \\; every other character, multibyte ones
// included, as it is.
std::string printable(std::string_view text);

}  // namespace comports
