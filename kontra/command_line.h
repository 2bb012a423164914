#pragma once
#include <QString>
#include <optional>

// The command line, read before the window system starts, so that --help
// and --version work over a plain ssh session without a display.  Returns
// the exit code when the program ends here: 0 after the help or the version,
// 2 after a message for an unknown option or a stray argument; nothing when
// the window is to open.  Qt's own options (-platform, -display, -style, ...)
// are accepted and left in argv for Qt.
std::optional<int> answerCommandLine(int argc, char** argv);

// The value that one of Qt's own options (platform, display) is given on the
// command line; empty when it is not given.
QString qtOptionValue(int argc, char** argv, const char* name);
