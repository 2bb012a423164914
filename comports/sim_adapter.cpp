#include "sim_adapter.h"

#include "printable.h"
#include "status_delay.h"
#include "status_wait.h"

namespace comports {

namespace {

constexpr std::string_view simWord = "sim";

// "0.1ms", "250us", up to a second: nothing for anything else.
std::optional<std::int64_t> duration(std::string_view text)
{
    const auto ns = parseTime(text);
    return ns && *ns <= 1'000'000'000 ? ns : std::nullopt;
}

// The fault of one setting, empty when it is applied.
std::string apply(std::string_view setting, AdapterModel& model)
{
    if (setting == "never") {
        model.neverChanges = true;
        return {};
    }
    if (setting == "ftdi") {
        model.changeNs = model.readNs = 1'000'000;
        model.refreshNs = 0;
        return {};
    }
    if (setting == "pl2303") {
        model.changeNs = 1'000'000;
        model.refreshNs = 4'000'000;
        return {};
    }
    const std::string notASetting = "not an adapter setting: \"" + printable(setting) + "\"";
    const auto equals = setting.find('=');
    if (equals == std::string_view::npos)
        return notASetting;
    const std::string_view key = setting.substr(0, equals);
    const auto value = duration(setting.substr(equals + 1));
    if (!value)
        return notASetting;
    std::int64_t* field = key == "change"    ? &model.changeNs
                          : key == "read"    ? &model.readNs
                          : key == "cached"  ? &model.refreshNs
                          : key == "phase"   ? &model.phaseNs
                          : key == "latency" ? &model.latencyNs
                                             : nullptr;
    if (!field)
        return notASetting;
    if (key == "cached" && *value == 0)
        return "\"" + printable(setting) + "\": a cache refreshed every 0 ms is no cache (leave cached= out for a live "
               "status)";
    *field = *value;
    return {};
}

}  // namespace

bool isSimDevice(std::string_view device)
{
    return device == simWord || (device.starts_with(simWord) && device.substr(simWord.size()).starts_with(':'));
}

std::optional<AdapterModel> simAdapterModel(std::string_view device, std::string* fault)
{
    if (!isSimDevice(device) || device == simWord)
        return std::nullopt;
    AdapterModel model;
    std::string_view rest = device.substr(simWord.size() + 1);
    for (;;) {
        const auto comma = rest.find(',');
        const std::string_view setting = rest.substr(0, comma);
        if (const std::string wrong = apply(setting, model); !wrong.empty()) {
            if (fault)
                *fault = wrong;
            return std::nullopt;
        }
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    if (model.refreshNs > 0 && model.phaseNs >= model.refreshNs) {
        if (fault)
            *fault = "the phase must be shorter than the refresh period";
        return std::nullopt;
    }
    // The measurement takes a status that has not followed a change within
    // longestFollowNs for one that never follows.
    const std::int64_t lateness = model.latencyNs + model.refreshNs + model.readNs;
    if (lateness >= longestFollowNs) {
        if (fault)
            *fault = "latency, cached and read add up to " + statusWaitText(lateness)
                     + ": a status that late reads as one that never follows (the measurement waits "
                     + statusWaitText(longestFollowNs) + ")";
        return std::nullopt;
    }
    return model;
}

}  // namespace comports
