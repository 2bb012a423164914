#pragma once
// A port that records what the bus master does to it, in the bus's own words.
//
// The interface inverts every line: DTR set pulls the data line low, RTS set
// pulls the clock low, DCD set means the data line reads low.  Nothing else
// drives the lines here; what a device would answer is scripted as the
// status bytes of the next samples.
//
// steps: one word per access, in order:
//   d1 data released   d0 data pulled low   c1 clock high   c0 clock low
//   s  status sampled  w  wait
// edges: what the lines did:
//   S data fell while the clock was high (start)   P data rose (stop)
//   d↓ d↑ data changed while the clock was low     c↓ c↑ the clock changed
// dataAtClockRises: the data line at each rising clock edge, 1 high, 0 low.

#include <cstdint>
#include <deque>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/line_access.h"

class RecordingLines : public serbus::LineAccess {
public:
    // The status every sample answers once the scripted answers are used up.
    std::uint8_t status = 0x00;

    std::vector<std::string> steps;
    std::vector<std::uint32_t> waitCounts;
    std::vector<std::string> edges;
    std::string dataAtClockRises;
    int clockPulses = 0;

    void deviceAcknowledges() { answers_.push_back(dataLow); }

    // The next eight samples read byte, most significant bit first.
    void deviceSends(std::uint8_t byte)
    {
        for (int bit = 7; bit >= 0; --bit)
            answers_.push_back((byte >> bit) & 1 ? dataHigh : dataLow);
    }

    // Forgets the record; the lines stay as they are.
    void clearRecord()
    {
        steps.clear();
        waitCounts.clear();
        edges.clear();
        dataAtClockRises.clear();
        clockPulses = 0;
        clockRose_ = false;
    }

    std::string stepText() const { return join(steps); }
    std::string edgeText() const { return join(edges); }
    int count(std::string_view step) const
    {
        int n = 0;
        for (const auto& s : steps)
            n += s == step;
        return n;
    }
    int controlUpdates() const { return count("d0") + count("d1") + count("c0") + count("c1"); }

    bool dataIsHigh() const { return dataHigh_; }
    bool clockIsHigh() const { return clockHigh_; }

    void setControl(serbus::ModemControl bit, bool set) override
    {
        const bool high = !set;
        if (bit == serbus::ModemControl::dtr) {
            steps.push_back(high ? "d1" : "d0");
            if (high != dataHigh_)
                edges.push_back(clockHigh_ ? (high ? "P" : "S") : (high ? "d↑" : "d↓"));
            dataHigh_ = high;
        } else {
            steps.push_back(high ? "c1" : "c0");
            if (high != clockHigh_) {
                edges.push_back(high ? "c↑" : "c↓");
                if (high)
                    dataAtClockRises += dataHigh_ ? '1' : '0';
                if (!high && clockRose_)
                    ++clockPulses;
                clockRose_ = high;
            }
            clockHigh_ = high;
        }
    }

    std::uint8_t readStatus() override
    {
        steps.push_back("s");
        if (answers_.empty())
            return status;
        const std::uint8_t answer = answers_.front();
        answers_.pop_front();
        return answer;
    }

    void wait(std::uint32_t counts) override
    {
        steps.push_back("w");
        waitCounts.push_back(counts);
    }

private:
    static constexpr std::uint8_t dataHigh = 0x00;
    static constexpr std::uint8_t dataLow = 0x80;

    static std::string join(const std::vector<std::string>& words)
    {
        std::string text;
        for (const auto& w : words)
            text += (text.empty() ? "" : " ") + w;
        return text;
    }

    std::deque<std::uint8_t> answers_;
    bool dataHigh_ = true;
    bool clockHigh_ = true;
    bool clockRose_ = false;
};

// A step or edge list written across several lines, as single-spaced words.
inline std::string words(std::string_view text)
{
    std::istringstream in{std::string(text)};
    std::string word, joined;
    while (in >> word)
        joined += (joined.empty() ? "" : " ") + word;
    return joined;
}
