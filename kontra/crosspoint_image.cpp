// What the crosspoint update sends: the six bytes from the routing, logged,
// and the four chips' transactions.
#include <QString>
#include <algorithm>

#include "crosspoint.h"
#include "main_window.h"

bool routes(const OutputRows& rows, int row)
{
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

// Two select bits per output (output 0 lowest) and one enable bit per output,
// in the group that holds its input.  The OVLY relay is bit 1 of the high
// group's control byte.
CrosspointImage crosspointImage(const OutputRows& rows, bool relay)
{
    CrosspointImage image;
    for (int k = 0; k < 4; ++k) {
        const int r = rows[static_cast<std::size_t>(k)];
        if (r < 0 || r > 7)
            continue;
        const auto select = static_cast<std::uint8_t>((r % 4) << (2 * k));
        const auto enable = static_cast<std::uint8_t>(1 << k);
        if (r < 4) {
            image.selectLow |= select;
            image.enableLow |= enable;
        } else {
            image.selectHigh |= select;
            image.enableHigh |= enable;
        }
    }
    if (relay && routes(rows, ovlyInput))
        image.controlHigh = 0x02;
    return image;
}

namespace {

struct CrosspointChip {
    std::uint8_t address;
    bool highGroup;
    const char* missing;
};

constexpr CrosspointChip crosspointChips[] = {
    {0x90, false, " ERROR :  XMAT IC-1 not found !!!"},
    {0x92, true, " ERROR :  XMAT IC-2 not found !!!"},
    {0x94, false, " ERROR :  XMAT IC-3 not found !!!"},
    {0x96, true, " ERROR :  XMAT IC-4 not found !!!"},
};

}  // namespace

// The control bytes are not logged.
void TForm1::logCrosspoint(const CrosspointImage& image)
{
    logLine(QString::number(image.selectLow));
    logLine(QString::number(image.enableLow));
    logLine(QStringLiteral("-----"));
    logLine(QString::number(image.selectHigh));
    logLine(QString::number(image.enableHigh));
}

// Each chip in its own transaction: the register pointer 0, then its
// group's select, control and enable bytes, or its error text in the message
// line when it does not acknowledge its address.
void TForm1::writeCrosspoint(const CrosspointImage& image)
{
    prepareBus();
    for (const CrosspointChip& chip : crosspointChips) {
        const auto missing = [&] { showMessage(QString::fromLatin1(chip.missing)); };
        if (chip.highGroup)
            writeChip(chip.address, {0x00, image.selectHigh, image.controlHigh, image.enableHigh}, missing);
        else
            writeChip(chip.address, {0x00, image.selectLow, image.controlLow, image.enableLow}, missing);
    }
}

