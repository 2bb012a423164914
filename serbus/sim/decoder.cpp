#include "sim/decoder.h"

#include <cstdio>

namespace serbus::sim {

namespace {
std::string word(const char* name, unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%s:%02X", name, value);
    return text;
}
}  // namespace

void Decoder::startCondition()
{
    words_.push_back(phase_ == Phase::idle ? "S" : "Sr");
    phase_ = Phase::address;
    bits_ = 0;
}

void Decoder::stopCondition()
{
    if (phase_ == Phase::idle)
        return;
    words_.push_back("P");
    phase_ = Phase::idle;
}

void Decoder::clockRose(bool dataHigh)
{
    switch (phase_) {
    case Phase::idle:
        return;
    case Phase::acknowledge:
        words_.push_back(dataHigh ? "N" : "A");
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
        words_.push_back(word(reading_ ? "AR" : "AW", byte_ >> 1));
    } else {
        words_.push_back(word(reading_ ? "DR" : "DW", byte_));
    }
    bits_ = 0;
    phase_ = Phase::acknowledge;
}

}  // namespace serbus::sim
