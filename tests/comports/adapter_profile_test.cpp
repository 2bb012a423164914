// An adapter profile's text: what is written reads back the same, and no
// other text is taken for a profile.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <variant>

#include "adapter_profile.h"

namespace {

using comports::AdapterProfile;
using comports::parseProfile;
using comports::profileText;
using From = comports::StatusWaitInForce::From;

AdapterProfile sample()
{
    AdapterProfile p;
    p.identity = "usb 1a86:7523 serial 0001 interface 1.0 at 1-1.3";
    p.serial = "0001\n\tkind=live \\ \xc3\xa9\xe2\x80\xae";  // a line break, a backslash, UTF-8, a bidi control
    p.usbPath = "1-1.3";
    p.kind = AdapterProfile::Kind::onChange;
    p.lineChangeNs = 1'000'000;
    p.statusReadNs = 20'000;
    p.longestNs = 2'400'000;
    p.tailNs = 3'100'000;
    p.wait = {4'650'000, From::seen};
    p.reportIntervalNs = 1'000'000;
    p.lateReports = 7;
    p.lostReports = 1;
    p.verifiedRuns = 12;
    return p;
}

std::string problemOf(std::string_view text)
{
    const auto parsed = parseProfile(text);
    const std::string* problem = std::get_if<std::string>(&parsed);
    return problem ? *problem : "(parsed)";
}

TEST(AdapterProfile, ReadsBackWhatIsWritten)
{
    const std::string text = profileText(sample());
    EXPECT_TRUE(text.starts_with("serbus adapter profile 1\nidentity=usb 1a86:7523 serial 0001 interface 1.0 at "
                                 "1-1.3\nserial=0001\\n\\tkind=live \\\\ \xc3\xa9\\xe2\\x80\\xae\n"))
        << text;
    const auto parsed = parseProfile(text);
    ASSERT_TRUE(std::holds_alternative<AdapterProfile>(parsed)) << std::get<std::string>(parsed);
    const AdapterProfile& p = std::get<AdapterProfile>(parsed);
    EXPECT_EQ(p.serial, sample().serial);
    EXPECT_EQ(p.kind, AdapterProfile::Kind::onChange);
    EXPECT_EQ(p.wait.ns, 4'650'000);
    EXPECT_EQ(p.wait.from, From::seen);
    EXPECT_EQ(p.tailNs, 3'100'000);
    EXPECT_EQ(p.verifiedRuns, 12);
    EXPECT_EQ(profileText(p), text);

    for (const auto kind : {AdapterProfile::Kind::live, AdapterProfile::Kind::cached}) {
        AdapterProfile other = sample();
        other.kind = kind;
        other.wait = {comports::longestStatusWaitNs, From::reportInterval};
        other.lateReports = comports::mostKeptCount;
        EXPECT_EQ(profileText(std::get<AdapterProfile>(parseProfile(profileText(other)))), profileText(other));
    }
}

TEST(AdapterProfile, RefusesEveryOtherText)
{
    const std::string good = profileText(sample());
    const auto replaced = [&](const std::string& line, const std::string& by) {
        std::string text = good;
        return text.replace(text.find(line), line.size(), by);
    };
    struct Case {
        std::string text, problem;
    };
    const Case cases[] = {
        {"", "empty"},
        {good.substr(0, good.size() - 1), "line 15: not ended: the file is cut short"},
        {good.substr(0, good.find("wait=")), "no wait= line: the file is cut short"},
        {good.substr(0, good.find("\n") + 1), "no identity= line: the file is cut short"},
        {replaced("profile 1\n", "profile 2\n"), "another version of the format (2)"},
        {replaced("profile 1\n", "profile 01\n"), "not an adapter profile"},
        {replaced("profile 1\n", "profile 1 \n"), "not an adapter profile"},
        {replaced("serbus adapter profile 1", "COM2 = sim"), "not an adapter profile"},
        {replaced("profile 1\n", "profile 1\r\n"), "not an adapter profile"},
        {"\xef\xbb\xbf" + good, "not an adapter profile"},
        {replaced("late=", "tale=0\nlate="), "line 13: unknown key \"tale\""},
        {replaced("late=", "Late="), "line 13: unknown key \"Late\""},
        {replaced("late=", " late="), "line 13: unknown key \" late\""},
        {replaced("late=", std::string("la\0te=", 6)), "line 13: unknown key \"la\\x00te\""},
        {replaced("\nkind=", "\nkind=live\nkind="), "line 6: \"kind\" a second time"},
        {replaced("lost=1\n", "lost=1\n\n"), "line 15: not key=value: \"\""},
        {replaced("lost=1\n", "lost=1\nlost\n"), "line 15: not key=value: \"lost\""},
        {replaced("kind=on-change", "kind=Cached"), "line 5: kind=\"Cached\" is not live, cached or on-change"},
        {replaced("kind=on-change", "kind="), "line 5: kind=\"\" is not live, cached or on-change"},
        {replaced("wait-from=seen", "wait-from=guessed"),
         "line 11: wait-from=\"guessed\" is not none, measured, configured, report-interval, unmeasured or seen"},
        {replaced("wait-from=seen", "wait-from=configured"), "wait-from=configured is never kept"},
        {replaced("wait-from=seen", "wait-from=none"), "wait-from=none is never kept"},
        {replaced("wait-from=seen", "wait-from=unmeasured"), "wait-from=unmeasured is never kept"},
        {replaced("verified=12\n", "verified=12\r\n"), "line 15: verified=\"12\\r\" is not a count"},
        {replaced("lost=1\n", "lost=1000000001\n"), "line 14: lost=\"1000000001\" is not a count"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(problemOf(c.text).starts_with(c.problem)) << c.problem << "\n  got: " << problemOf(c.text);

    // Every number written but one way, in range.
    for (const char* wait : {"-1", "1000000001", "007", "+5", "1e3", "", "4650000.0", " 4650000", "0x10",
                             "99999999999999999999999"})
        EXPECT_EQ(problemOf(replaced("wait=4650000", std::string("wait=") + wait)),
                  "line 10: wait=\"" + std::string(wait) + "\" is not nanoseconds from 0 to 1000000000")
            << wait;
    // Every text escaped as written, and only so.
    const std::string serialLine = good.substr(good.find("serial="), good.find("\nusb-path=") - good.find("serial="));
    for (const char* serial : {"a\tb", "a\\qb", "a\\x4", "a\\x4G", "\\x41", "a\\", "a\\X41", "a\\x0A", "\x80"})
        EXPECT_TRUE(problemOf(replaced(serialLine, std::string("serial=") + serial))
                        .starts_with("line 3: serial=\""))
            << serial;
}

// Bytes changed, cut and repeated at random: each text is either refused or
// is exactly what profileText writes of what it read.  Nothing crashes.
TEST(AdapterProfile, TextOfAnyShapeIsRefusedOrWrittenSoExactly)
{
    const std::string good = profileText(sample());
    std::mt19937 random(35);
    static constexpr char letters[] = "=\n\\x0123456789abcdefz-\r\t\0\xff ";
    const std::string alphabet(letters, sizeof letters - 1);
    int parsed = 0;
    for (int run = 0; run < 20000; ++run) {
        std::string text = good;
        for (int edits = 1 + static_cast<int>(random() % 4); edits > 0; --edits) {
            const std::size_t at = random() % (text.size() + 1);
            switch (random() % 4) {
            case 0: text.insert(at, 1, alphabet[random() % alphabet.size()]); break;
            case 1: text.erase(at, 1 + random() % 8); break;
            case 2: text.resize(at); break;
            default: text.insert(at, text.substr(at, random() % 40)); break;
            }
        }
        const auto result = parseProfile(text);
        if (const AdapterProfile* p = std::get_if<AdapterProfile>(&result)) {
            ++parsed;
            EXPECT_EQ(profileText(*p), text);
        }
    }
    EXPECT_GT(parsed, 0) << "some edits keep a sound profile (a digit for a digit)";
}

}  // namespace
