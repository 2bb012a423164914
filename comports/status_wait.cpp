#include "status_wait.h"

namespace comports {

std::optional<std::int64_t> parseTime(std::string_view text)
{
    std::int64_t whole = 0;  // the digits, the point left out
    std::int64_t scale = 0;  // 10 to the number of digits after the point; 0 without one
    std::size_t at = 0;
    int digits = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '.' && scale == 0 && digits > 0) {
            scale = 1;
            continue;
        }
        if (c < '0' || c > '9')
            break;
        if (++digits > 12)  // so that whole * unit stays within 64 bits
            return std::nullopt;
        whole = whole * 10 + (c - '0');
        scale *= 10;
    }
    if (digits == 0 || scale == 1)
        return std::nullopt;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    const std::string_view unit = text.substr(at);
    const std::int64_t unitNs = unit == "ms" ? 1'000'000 : unit == "us" ? 1'000 : 0;
    if (unitNs == 0)
        return std::nullopt;
    const std::int64_t divisor = scale == 0 ? 1 : scale;
    const std::int64_t ns = whole * unitNs / divisor;
    if (ns * divisor != whole * unitNs)
        return std::nullopt;  // finer than a nanosecond
    return ns;
}

std::optional<std::int64_t> parseStatusWait(std::string_view text)
{
    const auto ns = parseTime(text);
    return ns && *ns <= longestStatusWaitNs ? ns : std::nullopt;
}

std::string statusWaitText(std::int64_t ns)
{
    if (ns % 1'000'000 == 0)
        return std::to_string(ns / 1'000'000) + "ms";
    if (ns % 1'000 == 0)
        return std::to_string(ns / 1'000) + "us";
    std::string fraction = std::to_string(ns % 1'000);
    return std::to_string(ns / 1'000) + "." + std::string(3 - fraction.size(), '0') + fraction + "us";
}

std::string statusWaitVariable(int com)
{
    return "SERBUS_COM" + std::to_string(com) + "_STATUS_WAIT";
}

}  // namespace comports
