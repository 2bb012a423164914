// The XMAT crosspoint update: the six bytes from the routing, then the
// update and its steps in the order it runs them: the routing read and
// shown, the links followed on the RBNK board, the bytes logged and written
// to the four chips.
#include <QCheckBox>
#include <QLabel>
#include <QString>
#include <algorithm>
#include <span>

#include "crosspoint.h"
#include "main_window.h"
#include "widgets/click_label.h"
#include "widgets/radio_group.h"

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

// A camera command held meanwhile (a routing changed from the keyboard)
// ends first: the update, its links' included, takes seconds on a slow port.
void TForm1::updateCrosspoint()
{
    endCameraCommands();
    const OutputRows rows = outputRows();
    const CrosspointImage image = crosspointImage(rows, CheckBox10->isChecked());
    showRouting(rows);
    followLinks(rows);
    clearBusWindow();
    logCrosspoint(image);
    writeCrosspoint(image);
}

std::array<RadioGroup*, 4> TForm1::outputColumns() const
{
    return {RadioGroup4, RadioGroup5, RadioGroup6, RadioGroup7};
}

OutputRows TForm1::outputRows() const
{
    const std::array<RadioGroup*, 4> columns = outputColumns();
    OutputRows rows{};
    for (std::size_t k = 0; k < rows.size(); ++k)
        rows[k] = columns[k]->itemIndex();
    return rows;
}

namespace {

void colourName(QLabel* label, bool active)
{
    QPalette colours = label->palette();
    colours.setColor(QPalette::Window,
                     active ? QColor(0, 255, 255) : colours.color(QPalette::Button));
    label->setPalette(colours);
}

}  // namespace

// The relay lamp shows while the relay box drives the OVLY relay for a
// routed OVLY input; the names of the active outputs light up.
void TForm1::showRouting(const OutputRows& rows)
{
    Label2->setVisible(CheckBox10->isChecked() && routes(rows, ovlyInput));
    const std::array<ClickLabel*, 4> names{Label13, Label14, Label15, Label16};
    for (std::size_t k = 0; k < rows.size(); ++k)
        colourName(names[k], rows[k] >= 0);
}

namespace {

// A relay box that a link makes follow the routing: checked while some
// output shows its input, or while its output is active.
struct LinkRule {
    QCheckBox* TForm1::*box;
    enum { inputRouted, outputActive } when;
    int index;  // the input's row, or the output
};

// " Join INPUTs": the 1A relays of the inputs in use.  " PIP" follows the PIP
// output, whatever its input; the OVLY input (row 4) has no relay.
constexpr LinkRule inputLinks[] = {
    {&TForm1::CheckBox11, LinkRule::inputRouted, 0}, {&TForm1::CheckBox12, LinkRule::inputRouted, 1},
    {&TForm1::CheckBox13, LinkRule::inputRouted, 2}, {&TForm1::CheckBox14, LinkRule::inputRouted, 3},
    {&TForm1::CheckBox15, LinkRule::outputActive, 0}, {&TForm1::CheckBox16, LinkRule::inputRouted, 5},
    {&TForm1::CheckBox17, LinkRule::inputRouted, 6}, {&TForm1::CheckBox18, LinkRule::inputRouted, 7},
};

// " Join OUTPUTs": the 10A relays of the outputs 23tx, LNK1 and LNK2.
constexpr LinkRule outputLinks[] = {
    {&TForm1::CheckBox19, LinkRule::outputActive, 1},
    {&TForm1::CheckBox20, LinkRule::outputActive, 2},
    {&TForm1::CheckBox21, LinkRule::outputActive, 3},
};

bool linkedOn(const LinkRule& rule, const OutputRows& rows)
{
    if (rule.when == LinkRule::inputRouted)
        return routes(rows, rule.index);
    return rows[static_cast<std::size_t>(rule.index)] >= 0;
}

}  // namespace

// Each rule of a link that is on sets its box, whose own handler writes the
// board when the box really changes, and then writes the board itself,
// changed or not.
void TForm1::followLinks(const OutputRows& rows)
{
    auto follow = [&](std::span<const LinkRule> rules) {
        for (const LinkRule& rule : rules) {
            (this->*rule.box)->setChecked(linkedOn(rule, rows));
            updateRelayBoard();
        }
    };
    if (CheckBox1->isChecked())
        follow(inputLinks);
    if (CheckBox29->isChecked())
        follow(outputLinks);
}

// The control bytes are not logged.
void TForm1::logCrosspoint(const CrosspointImage& image)
{
    logLine(QString::number(image.selectLow));
    logLine(QString::number(image.enableLow));
    logLine(QStringLiteral("-----"));
    logLine(QString::number(image.selectHigh));
    logLine(QString::number(image.enableHigh));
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

// Each chip in its own transaction: the register pointer 0, then its
// group's select, control and enable bytes, or its error text in the message
// line when it does not acknowledge its address.
void TForm1::writeCrosspoint(const CrosspointImage& image)
{
    prepareBus();
    for (const CrosspointChip& chip : crosspointChips) {
        if (chip.highGroup)
            writeChip(chip.address, {0x00, image.selectHigh, image.controlHigh, image.enableHigh}, chip.missing);
        else
            writeChip(chip.address, {0x00, image.selectLow, image.controlLow, image.enableLow}, chip.missing);
    }
}
