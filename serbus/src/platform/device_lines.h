#pragma once
// The lines of a real port, for a device the mapping names: a tty on Linux
// (tty_lines.h), a COM port on Windows (com_lines.h).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/line_access.h"

namespace serbus {

// configuredWaitNs, where the configuration gives one, is the status
// wait's floor.
std::unique_ptr<LineAccess> deviceLines(const std::string& device, std::optional<std::int64_t> configuredWaitNs);

}  // namespace serbus
