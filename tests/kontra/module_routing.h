#pragma once
// What the simulated crosspoint module routes, read back from its chips'
// registers, and counts of the updates that reached the bus.

#include <QApplication>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "main_window.h"
#include "sim/site.h"
#include "widgets/click_label.h"
#include "widgets/radio_group.h"

namespace routing {

// For each output k the row (input - 1) it shows, or -1 when it is off.
using Rows = std::array<int, 4>;

using Registers = std::array<std::uint8_t, 3>;  // select, control, enable
constexpr int twoInputs = -2;  // enabled in both groups: not a routing

// A low-group chip (inputs 1-4) and its high-group partner (inputs 5-8):
// output k is enabled by bit k of a group's enable register and picks its
// input with bits 2k, 2k+1 of that group's select register.
inline Rows decode(const Registers& low, const Registers& high)
{
    Rows rows{};
    for (int k = 0; k < 4; ++k) {
        const bool inLow = (low[2] >> k) & 1;
        const bool inHigh = (high[2] >> k) & 1;
        if (inLow && inHigh)
            rows[k] = twoInputs;
        else if (inLow)
            rows[k] = (low[0] >> (2 * k)) & 3;
        else if (inHigh)
            rows[k] = 4 + ((high[0] >> (2 * k)) & 3);
        else
            rows[k] = -1;
    }
    return rows;
}

// The routing of one chip pair: IC-1 with IC-2 (0x90) or IC-3 with IC-4 (0x94).
inline Rows routedBy(const serbus::sim::Site& site, std::uint8_t lowChip)
{
    return decode(site.registers(lowChip), site.registers(static_cast<std::uint8_t>(lowChip + 2)));
}

// Replays the transcript's writes to the crosspoint chips (first data byte
// the register pointer, then registers with wrap from 2 to 0) and gives the
// routing of IC-1 and IC-2 after each write to IC-4, the last chip of an update.
inline std::vector<Rows> routingsWritten(const std::vector<std::string>& transcript)
{
    std::map<int, Registers> chips{{0x48, {}}, {0x49, {}}, {0x4A, {}}, {0x4B, {}}};
    std::vector<Rows> routings;
    int chip = -1, pointer = -1;
    for (const std::string& token : transcript) {
        if (token == "S" || token == "Sr") {
            chip = -1;
            pointer = -1;
        } else if (token.starts_with("AW:")) {
            chip = std::stoi(token.substr(3), nullptr, 16);
        } else if (token.starts_with("DW:") && chips.contains(chip)) {
            const int byte = std::stoi(token.substr(3), nullptr, 16);
            if (pointer < 0) {
                pointer = byte % 3;
            } else {
                chips[chip][static_cast<std::size_t>(pointer)] = static_cast<std::uint8_t>(byte);
                pointer = (pointer + 1) % 3;
            }
        } else if (token == "P" && chip == 0x4B) {
            routings.push_back(decode(chips[0x48], chips[0x49]));
        }
    }
    return routings;
}

inline int tokens(const serbus::sim::Site& site, const std::string& token)
{
    const auto& t = site.transcript();
    return static_cast<int>(std::count(t.begin(), t.end(), token));
}

// Each relay-board update writes IC-1 of the board once, each crosspoint
// update IC-1 of the module once.
inline int relayBoardUpdates(const serbus::sim::Site& site) { return tokens(site, "AW:3B"); }
inline int crosspointUpdates(const serbus::sim::Site& site) { return tokens(site, "AW:48"); }

inline Rows columns(const TForm1& form)
{
    return {form.RadioGroup4->itemIndex(), form.RadioGroup5->itemIndex(),
            form.RadioGroup6->itemIndex(), form.RadioGroup7->itemIndex()};
}

// The operator's clicks: a row of an output's column, or its name to switch it off.
inline void route(TForm1& form, const Rows& rows)
{
    const std::array<RadioGroup*, 4> cols{form.RadioGroup4, form.RadioGroup5, form.RadioGroup6,
                                          form.RadioGroup7};
    const std::array<ClickLabel*, 4> names{form.Label13, form.Label14, form.Label15, form.Label16};
    for (std::size_t k = 0; k < 4; ++k) {
        if (rows[k] >= 0)
            QTest::mouseClick(cols[k]->item(rows[k]), Qt::LeftButton);
        else if (cols[k]->itemIndex() >= 0)
            QTest::mouseClick(names[k], Qt::LeftButton);
    }
}

}  // namespace routing
