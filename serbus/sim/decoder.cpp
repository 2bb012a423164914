#include "sim/decoder.h"

#include <cstdio>
#include <utility>

namespace serbus::sim {

namespace {

// The transcript is for tests; a program left running on the simulated site
// keeps only the latest words, so that it does not grow without end.
constexpr std::size_t wordsKept = 1 << 16;

std::string word(const char* name, unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%s:%02X", name, value);
    return text;
}
}  // namespace

void Decoder::add(std::string w)
{
    if (words_.size() == 2 * wordsKept)
        words_.erase(words_.begin(), words_.begin() + wordsKept);
    words_.push_back(std::move(w));
}

void Decoder::startCondition()
{
    add(phase_ == Phase::idle ? "S" : "Sr");
    phase_ = Phase::address;
    bits_ = 0;
}

void Decoder::stopCondition()
{
    if (phase_ == Phase::idle)
        return;
    add("P");
    phase_ = Phase::idle;
}

void Decoder::clockRose(bool dataHigh)
{
    switch (phase_) {
    case Phase::idle:
        return;
    case Phase::acknowledge:
        add(dataHigh ? "N" : "A");
        phase_ = Phase::data;
        return;
    case Phase::address:
    case Phase::data:
        byte_ = static_cast<std::uint8_t>(byte_ << 1 | (dataHigh ? 1 : 0));
        if (++bits_ == 8)
            byteDone();
        return;
    }
}

void Decoder::byteDone()
{
    if (phase_ == Phase::address) {
        reading_ = (byte_ & 1) != 0;
        add(word(reading_ ? "AR" : "AW", byte_ >> 1));
    } else {
        add(word(reading_ ? "DR" : "DW", byte_));
    }
    bits_ = 0;
    phase_ = Phase::acknowledge;
}

}  // namespace serbus::sim
