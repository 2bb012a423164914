#include "com_ports.h"

#include <array>
#include <cstdlib>

namespace comports {

namespace {
constexpr std::array<std::uint16_t, 4> bases{0x3F8, 0x2F8, 0x3E8, 0x2E8};
}

std::optional<int> comForBase(std::uint16_t base)
{
    for (std::size_t i = 0; i < bases.size(); ++i)
        if (bases[i] == base)
            return static_cast<int>(i) + 1;
    return std::nullopt;
}

std::uint16_t baseForCom(int com)
{
    return bases.at(static_cast<std::size_t>(com - 1));
}

std::string deviceForCom(int com)
{
    const std::string variable = "SERBUS_COM" + std::to_string(com);
    if (const char* named = std::getenv(variable.c_str()); named && *named)
        return named;
    return "/dev/ttyS" + std::to_string(com - 1);
}

}  // namespace comports
