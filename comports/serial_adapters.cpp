#include "serial_adapters.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace comports {

namespace {

namespace fs = std::filesystem;

std::vector<std::string> entries(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    return names;
}

// ttyUSB2 before ttyUSB10.
bool numberOrder(const std::string& a, const std::string& b)
{
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

}  // namespace

std::vector<SerialAdapter> serialAdapters(const AdapterPlaces& places)
{
    std::vector<SerialAdapter> adapters;
    std::vector<std::string> links = entries(places.byId);
    std::sort(links.begin(), links.end());
    for (const std::string& link : links) {
        const std::string path = places.byId + "/" + link;
        std::error_code error;
        const fs::path target = fs::canonical(path, error);
        adapters.push_back({path, error ? std::string("(dangling link)") : target.string(), ttyDriver(path, places.sys)});
    }
    std::vector<std::string> devices;
    for (const std::string& name : entries(places.dev))
        if (name.starts_with("ttyUSB") || name.starts_with("ttyACM"))
            devices.push_back(name);
    std::sort(devices.begin(), devices.end(), [](const std::string& a, const std::string& b) {
        return a.substr(0, 6) != b.substr(0, 6) ? a < b : numberOrder(a, b);
    });
    for (const std::string& name : devices) {
        const std::string path = places.dev + "/" + name;
        adapters.push_back({path, path, ttyDriver(path, places.sys)});
    }
    return adapters;
}

}  // namespace comports
