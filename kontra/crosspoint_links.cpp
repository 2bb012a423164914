// The links that make the RBNK board follow the routing: " Join INPUTs" the
// relays of the inputs in use, " Join OUTPUTs" those of the outputs.
#include <QCheckBox>
#include <span>

#include "main_window.h"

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
            Button14Click();  // the relay-board update
        }
    };
    if (CheckBox1->isChecked())
        follow(inputLinks);
    if (CheckBox29->isChecked())
        follow(outputLinks);
}
