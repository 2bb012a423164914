#include "ports_conf.h"

#include "com_ports.h"
#include "host.h"
#include "printable.h"
#include "status_wait.h"

namespace comports {

namespace {

constexpr std::size_t longestLine = 4096;
constexpr std::size_t warningsShown = 10;  // a binary file must not flood stderr
constexpr std::string_view blanks = " \t";
constexpr std::string_view lineEnds = "\r\n";  // CR, LF or CRLF, as editors save them
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

std::string_view trimmed(std::string_view s)
{
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

bool isText(std::string_view line)
{
    for (const char c : line)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
            return false;
    return true;
}

class Parser {
public:
    explicit Parser(PortsConf& conf) : conf_(conf) {}

    void line(std::string_view text, int number)
    {
        number_ = number;
        if (text.size() > longestLine)
            return warn("line longer than " + std::to_string(longestLine) + " characters, ignored");
        if (!isText(text))
            return warn("not a line of text, ignored");
        const std::string_view content = trimmed(text.substr(0, text.find('#')));
        if (content.empty())
            return;
        const auto equals = content.find('=');
        if (equals == std::string_view::npos)
            return warn("expected \"COMn = DEVICE\", ignored");
        const std::string_view name = trimmed(content.substr(0, equals));
        const std::string_view device = trimmed(content.substr(equals + 1));
        if (name.find_first_of(" \t") != std::string_view::npos)
            return setting(name, device);
        const auto com = comNumber(name);
        if (!com)
            return warn("unknown name \"" + printable(name) + "\" (COM1 to COM4), ignored");
        if (device.empty())
            return warn(std::string(name) + " has no device, ignored");
        if (device.find_first_of(" \t=") != std::string_view::npos)
            return warn("junk after the device \"" + printable(device) + "\", ignored");
        if (device != "sim" && !isDeviceName(device))
            return warn(std::string("the device must be ") + deviceNaming + ", not \"" + printable(device)
                        + "\", ignored");
        auto& entry = conf_.com.at(static_cast<std::size_t>(*com - 1));
        if (entry)
            warn("COM" + std::to_string(*com) + " again: this line replaces line " + std::to_string(entry->line));
        entry = ConfEntry{std::string(device), number};
    }

    // "COM2 status-wait = 12 ms": the wait belongs to the device this file
    // gives the COM name, and is checked against it at the end.
    void setting(std::string_view name, std::string_view value)
    {
        const auto blank = name.find_first_of(" \t");
        const auto com = comNumber(name.substr(0, blank));
        const std::string_view key = trimmed(name.substr(blank));
        if (!com)
            return warn("unknown name \"" + printable(name) + "\" (COM1 to COM4), ignored");
        if (key != "status-wait")
            return warn("unknown setting \"" + printable(key) + "\" (status-wait), ignored");
        const auto ns = parseStatusWait(value);
        if (!ns)
            return warn("status-wait must be a time from 0 to 1000 ms such as \"12 ms\", not \"" + printable(value)
                        + "\", ignored");
        auto& wait = conf_.statusWait.at(static_cast<std::size_t>(*com - 1));
        if (wait)
            warn("COM" + std::to_string(*com) + " status-wait again: this line replaces line "
                 + std::to_string(wait->line));
        wait = ConfWait{*ns, number_};
    }

    void finish()
    {
        for (std::size_t i = 0; i < conf_.com.size(); ++i)
            if (auto& wait = conf_.statusWait.at(i); wait && !conf_.com.at(i)) {
                const std::string com = "COM" + std::to_string(i + 1);
                number_ = wait->line;
                warn(com + " status-wait without a " + com + " device in this file, ignored");
                wait.reset();
            }
        if (unshown_ > 0)
            conf_.warnings.push_back(printable(conf_.path) + ": " + std::to_string(unshown_)
                                     + " more faulty lines ignored");
    }

private:
    void warn(const std::string& what)
    {
        if (conf_.warnings.size() < warningsShown)
            conf_.warnings.push_back(printable(conf_.path) + ":" + std::to_string(number_) + ": " + what);
        else
            ++unshown_;
    }

    PortsConf& conf_;
    int number_ = 0;
    int unshown_ = 0;
};

std::string withReason(const std::string& path, const std::string& what)
{
    return printable(path) + ": " + what;
}

}  // namespace

PortsConf parsePortsConf(std::string_view text, const std::string& path)
{
    PortsConf conf;
    conf.path = path;
    Parser parser(conf);
    if (text.starts_with(byteOrderMark))
        text.remove_prefix(byteOrderMark.size());
    int number = 0;
    while (!text.empty()) {
        const auto end = text.find_first_of(lineEnds);
        parser.line(text.substr(0, end), ++number);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(text.substr(end, 2) == "\r\n" ? end + 2 : end + 1);
    }
    parser.finish();
    return conf;
}

PortsConf parseFileText(std::string text, const std::string& path)
{
    std::string tooLarge;
    if (text.size() > largestPortsConf) {
        text.resize(largestPortsConf);
        const auto lastEnd = text.find_last_of(lineEnds);
        text.resize(lastEnd == std::string::npos ? 0 : lastEnd + 1);
        tooLarge = withReason(path, "larger than 1 MiB: only its first lines are read");
    }
    PortsConf conf = parsePortsConf(text, path);
    if (!tooLarge.empty())
        conf.warnings.insert(conf.warnings.begin(), tooLarge);
    return conf;
}

std::string cannotBeRead(const std::string& path, const std::string& why)
{
    return withReason(path, "cannot be read: " + why);
}

}  // namespace comports
