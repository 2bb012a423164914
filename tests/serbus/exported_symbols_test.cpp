// What libserbus.so offers a program that loads it: the fifteen exports by
// name, and nothing else.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace {

std::string output(const std::string& command)
{
    std::unique_ptr<FILE, int (*)(FILE*)> pipe{popen(command.c_str(), "r"), pclose};
    std::string text;
    if (!pipe)
        return text;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get()))
        text.append(buffer, n);
    return text;
}

// The last word of each line of `nm -D --defined-only`: "0000000000001234 T WEP".
std::set<std::string> definedDynamicSymbols(const std::string& library)
{
    std::istringstream lines{output("nm -D --defined-only '" + library + "'")};
    std::set<std::string> names;
    for (std::string line; std::getline(lines, line);)
        if (const auto blank = line.rfind(' '); blank != std::string::npos)
            names.insert(line.substr(blank + 1));
    return names;
}

TEST(ExportedSymbols, TheLibraryExportsExactlyTheFifteenNamesWithoutVersions)
{
    const std::set<std::string> fifteen{"WEP",   "HITROST", "DCD",  "DSR",         "BERIB",
                                        "SDA",   "SCL",     "WAIT", "INIT",        "START",
                                        "STOP",  "CARDPRESENT", "PISIBYTE", "BERIBYTE", "BERIBYTELAST"};
    EXPECT_EQ(definedDynamicSymbols(SERBUS_LIBRARY), fifteen);
}

TEST(ExportedSymbols, TheLibraryDefinesNoVersionNode)
{
    const std::string versions = output("readelf --version-info --wide '" + std::string(SERBUS_LIBRARY) + "'");
    EXPECT_EQ(versions.find("Version definition"), std::string::npos) << versions;
}

}  // namespace
