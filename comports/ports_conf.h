#pragma once
// The port configuration file: one "COMn = DEVICE" a line, DEVICE a path or
// "sim"; blanks around "=" optional, "#" starts a comment anywhere, blank
// lines allowed; a UTF-8 byte-order mark at the start is skipped, and CR,
// LF and CRLF each end a line.  "COMn status-wait = TIME" fixes the wait of
// that COM name's status reads (see status_wait.h), for the device the same
// file gives it.  The file is outside input: it is parsed, never executed,
// and every fault in it is a warning naming the file and the line (the
// first ten of them, then a count), after which the rest still applies;
// what the warning quotes of it is shown printable.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace comports {

struct ConfEntry {
    std::string device;
    int line = 0;
};

struct ConfWait {
    std::int64_t ns = 0;
    int line = 0;
};

struct PortsConf {
    std::string path;
    std::array<std::optional<ConfEntry>, 4> com;  // COM1..COM4
    std::array<std::optional<ConfWait>, 4> statusWait;
    std::vector<std::string> warnings;            // "path:line: what", or "path: what"
};

// The lines of text, as read from the file at path.
PortsConf parsePortsConf(std::string_view text, const std::string& path);

// Of a file's text, only the lines within its first mebibyte are read,
// with a warning.
inline constexpr std::size_t largestPortsConf = 1 << 20;
PortsConf parseFileText(std::string text, const std::string& path);

// "path: cannot be read: why".
std::string cannotBeRead(const std::string& path, const std::string& why);

// The file at path (ports_conf_linux.cpp, ports_conf_windows.cpp); an
// absent file is empty and no fault.  A directory, a FIFO or a device
// (never blocked on), an unreadable file or a symlink loop is a warning and
// no entries.
PortsConf readPortsConf(const std::string& path);

// $XDG_CONFIG_HOME/serbus/ports.conf, where an unset, empty or relative
// XDG_CONFIG_HOME means ~/.config; empty when no home folder is known.  On
// Windows %APPDATA%\serbus\ports.conf.
std::string userPortsConfPath();

// /etc/serbus/ports.conf (on Windows %ProgramData%\serbus\ports.conf), or
// the file SERBUS_SYSTEM_PORTS_CONF names (the tests' own).
std::string systemPortsConfPath();

}  // namespace comports
