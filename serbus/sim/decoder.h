#pragma once
// Decodes the bus lines into transactions, in the short words of sigrok's
// I2C decoder: S, Sr, P, AW:3B / AR:3B (7-bit address), DW:10 / DR:10, A, N.
// Like sigrok it samples each bit as the clock rises and names a start before
// any stop a repeated start.

#include <cstdint>
#include <string>
#include <vector>

namespace serbus::sim {

class Decoder {
public:
    void startCondition();
    void stopCondition();
    void clockRose(bool dataHigh);

    const std::vector<std::string>& words() const { return words_; }
    void clear() { words_.clear(); }

private:
    enum class Phase { idle, address, data, acknowledge };

    void byteDone();
    void add(std::string word);

    Phase phase_ = Phase::idle;
    int bits_ = 0;
    std::uint8_t byte_ = 0;
    bool reading_ = false;
    std::vector<std::string> words_;
};

}  // namespace serbus::sim
