#include "adapter_profile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

#include "printable.h"
#include "value_names.h"

namespace comports {

namespace {

using Kind = AdapterProfile::Kind;
using From = StatusWaitInForce::From;

constexpr ValueNames<Kind, 3> kindNames{{
    {Kind::live, "live"},
    {Kind::cached, "cached"},
    {Kind::onChange, "on-change"},
}};

// One line of the file: its key and the member it holds.  A field is added
// here and in the struct, nowhere else.
using Member = std::variant<std::string*, std::int64_t*, int*, Kind*, From*>;
using Field = std::pair<std::string_view, Member>;
using Fields = std::array<Field, 14>;

Fields fieldsOf(AdapterProfile& p)
{
    return {{
        {"identity", &p.identity},
        {"serial", &p.serial},
        {"usb-path", &p.usbPath},
        {"kind", &p.kind},
        {"change", &p.lineChangeNs},
        {"read", &p.statusReadNs},
        {"longest", &p.longestNs},
        {"tail", &p.tailNs},
        {"wait", &p.wait.ns},
        {"wait-from", &p.wait.from},
        {"interval", &p.reportIntervalNs},
        {"late", &p.lateReports},
        {"lost", &p.lostReports},
        {"verified", &p.verifiedRuns},
    }};
}

std::string textOf(const Member& member)
{
    struct Text {
        std::string operator()(const std::string* s) const { return printable(*s); }
        std::string operator()(const std::int64_t* n) const { return std::to_string(*n); }
        std::string operator()(const int* n) const { return std::to_string(*n); }
        std::string operator()(const Kind* k) const { return std::string(nameOf(kindNames, *k)); }
        std::string operator()(const From* f) const { return std::string(nameOf(waitFromNames, *f)); }
    };
    return std::visit(Text{}, member);
}

template <typename Number>
bool numberOf(std::string_view text, Number most, Number& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size() && value >= 0 && value <= most;
}

int hexDigit(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// printable()'s escapes undone: \t, \n, \r, \\ and \xNN.
bool unescape(std::string_view text, std::string& value)
{
    value.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            value += text[i];
            continue;
        }
        const char escape = ++i < text.size() ? text[i] : '\0';
        if (escape == 't' || escape == 'n' || escape == 'r' || escape == '\\') {
            value += escape == 't' ? '\t' : escape == 'n' ? '\n' : escape == 'r' ? '\r' : '\\';
        } else if (escape == 'x' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
            value += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

// What a value must be, in a reason's words.
std::string expected(const Member& member)
{
    struct Expected {
        std::string operator()(const std::string*) const { return "text with its control characters escaped"; }
        std::string operator()(const std::int64_t*) const
        {
            return "nanoseconds from 0 to " + std::to_string(longestStatusWaitNs);
        }
        std::string operator()(const int*) const { return "a count from 0 to " + std::to_string(mostKeptCount); }
        std::string operator()(const Kind*) const { return "live, cached or on-change"; }
        std::string operator()(const From*) const
        {
            return "none, measured, configured, report-interval, unmeasured or seen";
        }
    };
    return std::visit(Expected{}, member);
}

// The value read into the member; only the one way of writing it that
// profileText writes is taken (no sign, no leading zero, no escape that
// need not be one).
bool read(std::string_view text, const Member& member)
{
    struct Read {
        std::string_view text;
        bool operator()(std::string* s) const { return unescape(text, *s); }
        bool operator()(std::int64_t* n) const { return numberOf(text, longestStatusWaitNs, *n); }
        bool operator()(int* n) const { return numberOf(text, mostKeptCount, *n); }
        bool operator()(Kind* k) const { return valueOf(kindNames, text, *k); }
        bool operator()(From* f) const { return valueOf(waitFromNames, text, *f); }
    };
    return std::visit(Read{text}, member) && textOf(member) == text;
}

// Outside text in a reason: printable, and not the whole of a long line.
std::string quoted(std::string_view text)
{
    constexpr std::size_t most = 40;
    std::string shown = "\"";
    shown += printable(text.substr(0, most));
    shown += text.size() > most ? "...\"" : "\"";
    return shown;
}

std::string atLine(int line, const std::string& what)
{
    return "line " + std::to_string(line) + ": " + what;
}

// The version a first line names, where it names the format.
std::optional<int> versionOf(std::string_view line)
{
    if (!line.starts_with(profileFormat) || line.size() == profileFormat.size() || line[profileFormat.size()] != ' ')
        return std::nullopt;
    const std::string_view number = line.substr(profileFormat.size() + 1);
    int version = 0;
    if (!numberOf(number, mostKeptCount, version) || std::to_string(version) != number)
        return std::nullopt;
    return version;
}

}  // namespace

std::string profileText(const AdapterProfile& profile)
{
    AdapterProfile copy = profile;
    std::string text = std::string(profileFormat) + " " + std::to_string(profileVersion) + "\n";
    for (const auto& [key, member] : fieldsOf(copy))
        text += std::string(key) + "=" + textOf(member) + "\n";
    return text;
}

std::variant<AdapterProfile, std::string> parseProfile(std::string_view text)
{
    AdapterProfile profile;
    Fields fields = fieldsOf(profile);
    std::array<bool, std::tuple_size_v<Fields>> given{};
    int line = 0;
    while (!text.empty()) {
        ++line;
        const std::size_t end = text.find('\n');
        const std::string_view content = text.substr(0, end);
        if (line == 1 && !versionOf(content))
            return std::string("not an adapter profile");
        if (line == 1 && *versionOf(content) != profileVersion)
            return "another version of the format (" + std::to_string(*versionOf(content)) + ")";
        if (end == std::string_view::npos)
            return atLine(line, "not ended: the file is cut short");
        text.remove_prefix(end + 1);
        if (line == 1)
            continue;
        const std::size_t equals = content.find('=');
        if (equals == std::string_view::npos)
            return atLine(line, "not key=value: " + quoted(content));
        const std::string_view key = content.substr(0, equals);
        const std::string_view value = content.substr(equals + 1);
        std::size_t i = 0;
        while (i < fields.size() && fields[i].first != key)
            ++i;
        if (i == fields.size())
            return atLine(line, "unknown key " + quoted(key));
        if (given[i])
            return atLine(line, quoted(key) + " a second time");
        if (!read(value, fields[i].second))
            return atLine(line, std::string(key) + "=" + quoted(value) + " is not " + expected(fields[i].second));
        given[i] = true;
    }
    if (line == 0)
        return std::string("empty");
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (!given[i])
            return "no " + std::string(fields[i].first) + "= line: the file is cut short";
    // Only an adapter's own wait is kept: never a configured floor, nor
    // the wait of a port that was not measured.
    if (profile.wait.from != From::measured && profile.wait.from != From::reportInterval
        && profile.wait.from != From::seen)
        return "wait-from=" + std::string(nameOf(waitFromNames, profile.wait.from)) + " is never kept";
    return profile;
}

AdapterProfile profileOf(const PortLearned& learned, std::int64_t reportIntervalNs, int verifiedRuns)
{
    const auto time = [](std::int64_t ns) { return std::clamp<std::int64_t>(ns, 0, longestStatusWaitNs); };
    const auto count = [](int n) { return std::clamp(n, 0, mostKeptCount); };
    AdapterProfile p;
    p.kind = learned.delay.kind == StatusDelay::Kind::live ? Kind::live
             : learned.lostSeen > 0                        ? Kind::onChange
                                                           : Kind::cached;
    p.lineChangeNs = time(learned.delay.lineChangeNs);
    p.statusReadNs = time(learned.delay.statusReadNs);
    p.longestNs = time(learned.delay.longestNs);
    p.tailNs = time(learned.tailNs);
    p.wait = {time(learned.wait.ns), learned.wait.from};
    p.reportIntervalNs = time(reportIntervalNs);
    p.lateReports = count(learned.lateSeen);
    p.lostReports = count(learned.lostSeen);
    p.verifiedRuns = count(verifiedRuns);
    return p;
}

PortLearned learnedOf(const AdapterProfile& profile)
{
    PortLearned learned;
    learned.delay.kind = profile.kind == Kind::live ? StatusDelay::Kind::live : StatusDelay::Kind::cached;
    learned.delay.lineChangeNs = profile.lineChangeNs;
    learned.delay.statusReadNs = profile.statusReadNs;
    learned.delay.longestNs = profile.longestNs;
    learned.wait = profile.wait;
    learned.tailNs = profile.tailNs;
    learned.lateSeen = profile.lateReports;
    learned.lostSeen = profile.lostReports;
    return learned;
}

}  // namespace comports
