#pragma once
// A port's status wait, where the configuration gives one: the least time
// each status read waits after a line change, whatever the measurement at
// the port's opening finds (the longer of the two is used).  For an adapter
// the measurement misjudges, written "COM2 status-wait = 12 ms" in
// ports.conf or SERBUS_COM2_STATUS_WAIT=12ms in the environment.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "status_delay.h"

namespace comports {

// A number, a fraction allowed, then "ms" or "us", blanks between allowed:
// "12 ms", "0.5ms", "750us"; nothing for anything else (a sign, an exponent,
// more than 12 digits, a part of a nanosecond).  The simulated adapter's
// settings are written so too.
std::optional<std::int64_t> parseTime(std::string_view text);

// As parseTime, and nothing out of the bounds: 0 (a live status, no wait)
// to longestStatusWaitNs, the measurement's own limit (status_delay.h).
std::optional<std::int64_t> parseStatusWait(std::string_view text);

// "12ms", "750us", "12.5ms": what parseStatusWait reads back exactly.
std::string statusWaitText(std::int64_t ns);

// SERBUS_COM1_STATUS_WAIT..SERBUS_COM4_STATUS_WAIT.
std::string statusWaitVariable(int com);

}  // namespace comports
