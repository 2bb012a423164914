/*
 * Follows the routing of eight inputs to four outputs from the operator's click down to the
 * registers of four simulated chips, with the relay boxes, the lamp and the name colours that
 * depend on it. A routing is four row numbers in the order PIP, 23tx, LNK1, LNK2, with -1 for an
 * output that is off. One test computes the register bytes without a window; the others act on the
 * form, then compare its columns, the chips' registers and the bus transcript. Creating the form
 * already writes the module once, and transaction counts start again at clearTranscript, so a test
 * that counts clears the transcript after its setup.
 */
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include "crosspoint.h"
#include "bus_log.h"
#include "module_routing.h"
#include "placement.h"
#include "site_fixture.h"
#include "widgets/click_label.h"
#include "widgets/gauge.h"
#include "widgets/plain_edit.h"
#include "widgets/radio_group.h"
#include "widgets/spin_edit.h"

using routing::Registers;
using routing::Rows;
using routing::routedBy;

namespace {

// Write addresses of IC-1 to IC-4, in the order an update reaches them. 0x90 and 0x94 take the low
// half of the image (inputs 1 to 4), 0x92 and 0x96 the high half (inputs 5 to 8). The transcript
// shows them without the read/write bit, so 0x92 appears there as AW:49.
constexpr std::uint8_t crosspointChips[] = {0x90, 0x92, 0x94, 0x96};
const QColor aqua(0, 255, 255);

// Background of the name of an output that is off. It is taken from the application's palette at
// run time, so the comparison holds under whatever style the tests run with.
QColor buttonFace()
{
    return QApplication::palette().color(QPalette::Button);
}

// Reads the colour from the label's palette, not from the screen. Qt paints that colour only on a
// label that fills its background, which is why the placement test also checks autoFillBackground.
QColor nameColour(const QLabel* label)
{
    return label->palette().color(QPalette::Window);
}

}  // namespace

TEST(CrosspointImage, BytesFollowTheRoutingAndTheRelayBox)
{
    struct Case {
        const char* what;
        Rows rows;
        bool relay;
        CrosspointImage image;  // select, control, enable low; select, control, enable high
    };
    // Each output owns two select bits and one enable bit per half: output k has select bits 2k
    // and 2k+1 and enable bit k. Inputs 1 to 4 go to the low half, 5 to 8 to the high half, with
    // the row number taken modulo 4. LNK2 (k = 3) on row 7 gives 3 << 6 = 0xC0 and enable 0x08 in
    // the high half, and leaves nothing in the low one. The high control byte becomes 0x02 only
    // when the relay box is on and some output uses row 4.
    const Case cases[] = {
        {"start state", {-1, 3, -1, -1}, false, {0x0C, 0, 0x02, 0, 0, 0}},
        {"LNK2 on row 2", {-1, 3, -1, 2}, false, {0x8C, 0, 0x0A, 0, 0, 0}},
        {"LNK2 on row 3", {-1, 3, -1, 3}, false, {0xCC, 0, 0x0A, 0, 0, 0}},
        {"LNK2 on row 7", {-1, 3, -1, 7}, false, {0x0C, 0, 0x02, 0xC0, 0, 0x08}},
        {"all on row 4, relay", {4, 4, 4, 4}, true, {0, 0, 0, 0, 0x02, 0x0F}},
        {"all on row 4, no relay", {4, 4, 4, 4}, false, {0, 0, 0, 0, 0, 0x0F}},
        {"relay, row 4 unused", {5, 3, 0, 7}, true, {0x0C, 0, 0x06, 0xC1, 0, 0x09}},
        {"one output on row 4, relay", {-1, -1, 4, -1}, true, {0, 0, 0, 0, 0x02, 0x04}},
        {"each output its own row", {0, 1, 6, 7}, false, {0x04, 0, 0x03, 0xE0, 0, 0x0C}},
        {"nothing active", {-1, -1, -1, -1}, false, {}},
        {"nothing active, relay", {-1, -1, -1, -1}, true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(crosspointImage(c.rows, c.relay), c.image) << c.what;
}

using Crosspoint = WindowOnSite;

TEST_F(Crosspoint, PanelControlsSitWhereTheDesignPutsThem)
{
    expectPlaces(form.centralWidget(), {
        {"Bevel1", {8, 104, 337, 265}},      {"Bevel4", {80, 112, 257, 209}},
        {"RadioGroup1", {80, 105, 105, 240}}, {"Label19", {13, 344, 63, 22}},
        {"RadioGroup4", {183, 105, 33, 216}}, {"RadioGroup5", {224, 105, 33, 216}},
        {"RadioGroup6", {264, 105, 33, 216}}, {"RadioGroup7", {304, 105, 33, 216}},
        {"Label13", {192, 328, 22, 16}},      {"Label14", {226, 328, 28, 16}},
        {"Label15", {264, 328, 35, 16}},      {"Label16", {304, 328, 35, 16}},
        {"Label20", {232, 347, 64, 16}},      {"Panel1", {116, 337, 57, 16}},
        {"CheckBox10", {20, 221, 57, 17}},    {"Label2", {18, 238, 19, 14}},
        {"CheckBox1", {152, 376, 73, 17}},    {"CheckBox29", {152, 392, 81, 17}},
        {"Button12", {176, 56, 81, 25}},
    });

    const QStringList inputs = {"   1 - LINK1", "   2 - LINK2", "   3 - 13CM", "   4 - CAM",
                                "   5 - OVLY",  "   6 - WFAX",  "   7 - AUX1", "   8 - AUX2", ""};
    ASSERT_EQ(form.RadioGroup1->count(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(form.RadioGroup1->item(i)->text(), inputs[i]);
    // The ninth entry has no text and is the selected one, so none of the eight input names looks
    // chosen.
    EXPECT_EQ(form.RadioGroup1->itemIndex(), 8);

    // Each row of every column stands beside its input's name.
    for (RadioGroup* column : {form.RadioGroup4, form.RadioGroup5, form.RadioGroup6, form.RadioGroup7}) {
        // Must stop the test on a wrong count, because the loop below asks for all eight rows.
        ASSERT_EQ(column->count(), 8);
        for (int row = 0; row < 8; ++row) {
            EXPECT_EQ(column->item(row)->text(), "");
            // The columns and the name list are separate groups, so both centres are mapped into
            // the form's coordinates before they are compared. The two pixels of tolerance allow
            // for rounding: nine names share a height of 240 while eight rows share 216, which
            // makes the row steps slightly different.
            const int y = column->item(row)->mapTo(&form, column->item(row)->rect().center()).y();
            const auto* name = form.RadioGroup1->item(row);
            EXPECT_NEAR(y, name->mapTo(&form, name->rect().center()).y(), 2) << row;
        }
    }

    EXPECT_EQ(form.Button12->text(), "Init XMAT");
    EXPECT_EQ(form.Button12->toolTip(), "Test XMAT module");
    EXPECT_EQ(form.CheckBox10->text(), " relay");
    EXPECT_EQ(form.CheckBox10->toolTip(), "Build control link to on_board OVLY relay");
    EXPECT_EQ(form.CheckBox1->text(), " Join INPUTs");
    EXPECT_EQ(form.CheckBox29->text(), " Join OUTPUTs");
    EXPECT_EQ(form.CheckBox1->toolTip(), "Build control link to RBNK");
    EXPECT_EQ(form.CheckBox29->toolTip(), "Build control link to RBNK");
    EXPECT_EQ(form.Label2->text(), "ON");
    EXPECT_EQ(form.Panel1->text(), "INPUTS");
    EXPECT_EQ(form.Label20->text(), "OUTPUTS");
    EXPECT_EQ(form.Label19->text(), "XMAT");
    const char* names[] = {"PIP", "23tx", "LNK1", "LNK2"};
    const ClickLabel* labels[] = {form.Label13, form.Label14, form.Label15, form.Label16};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(labels[k]->text(), names[k]);
        EXPECT_EQ(labels[k]->toolTip(), "Push to reset output!");
        EXPECT_TRUE(labels[k]->autoFillBackground()) << names[k];
    }
}

TEST_F(Crosspoint, StartRoutes23txOnInput4AndLogsTheImage)
{
    EXPECT_EQ(routing::columns(form), (Rows{-1, 3, -1, -1}));
    EXPECT_EQ(routedBy(site, 0x90), (Rows{-1, 3, -1, -1}));
    EXPECT_EQ(routedBy(site, 0x94), (Rows{-1, 3, -1, -1}));
    // Select and enable of the low half, a separator, then select and enable of the high half, all
    // in decimal. The control bytes are not logged, and the second pair of chips, which gets the
    // same bytes, adds no lines.
    EXPECT_EQ(busLog(form), QStringList({"12", "2", "-----", "0", "0"}));

    EXPECT_EQ(nameColour(form.Label14), aqua);
    // An output that is off must show the ordinary button colour, not merely something other than
    // aqua.
    for (const QLabel* off : {form.Label13, form.Label15, form.Label16})
        EXPECT_EQ(nameColour(off), buttonFace()) << off->text().toStdString();
    EXPECT_TRUE(form.Label2->isHidden());

    // Both links are off at start: the board is not written.
    EXPECT_EQ(routing::relayBoardUpdates(site), 0);
    // One transaction per chip, so the start consists of a single module update and nothing else.
    EXPECT_EQ(site.transactions(), 4);
}

TEST_F(Crosspoint, EachChipReceivesItsGroupsSelectControlAndEnable)
{
    form.CheckBox10->setChecked(true);
    // Puts outputs in both halves: PIP stays low with select 0 and enable 0x01. In the high half
    // 23tx gives 1 << 2, LNK1 gives 0 and LNK2 gives 3 << 6, together 0xC4, with enables 0x02 +
    // 0x04 + 0x08 = 0x0E. LNK1 on row 4 with the relay box on adds control 0x02.
    routing::route(form, {0, 5, 4, 7});
    // Fills every register with a value that occurs nowhere in the expected image; otherwise
    // registers left over from the routing above would match even if the button wrote nothing.
    for (std::uint8_t chip : crosspointChips)
        site.setRegisters(chip, {0xA5, 0xA5, 0xA5});
    site.clearTranscript();

    QTest::mouseClick(form.Button12, Qt::LeftButton);

    const Registers low{0x00, 0x00, 0x01};
    const Registers high{0xC4, 0x02, 0x0E};
    EXPECT_EQ(site.registers(0x90), low);
    EXPECT_EQ(site.registers(0x92), high);
    EXPECT_EQ(site.registers(0x94), low);
    EXPECT_EQ(site.registers(0x96), high);
    // After the address each chip gets a zero byte first and then its three register values, so
    // four data bytes stand for three registers.
    EXPECT_EQ(site.transcriptText(),
              "S AW:48 A DW:00 A DW:00 A DW:00 A DW:01 A P "
              "S AW:49 A DW:00 A DW:C4 A DW:02 A DW:0E A P "
              "S AW:4A A DW:00 A DW:00 A DW:00 A DW:01 A P "
              "S AW:4B A DW:00 A DW:C4 A DW:02 A DW:0E A P");
    EXPECT_EQ(busLog(form), QStringList({"0", "1", "-----", "196", "14"}));
}

TEST_F(Crosspoint, TheModuleRoutesWhatTheColumnsShow)
{
    // Covers each half alone, a mix of both, all outputs sharing one input, and all outputs off.
    // They run one after another on the same form, so bits left over from the previous routing
    // would show up in the next comparison.
    const Rows routings[] = {
        {0, 1, 2, 3}, {4, 5, 6, 7}, {7, -1, 0, -1}, {3, 3, 3, 3}, {-1, -1, -1, 6}, {-1, -1, -1, -1},
        {5, 2, 4, 1},
    };
    for (const Rows& rows : routings) {
        routing::route(form, rows);
        // If the columns did not take the rows, comparing the chips with them would prove nothing,
        // so the test ends here.
        ASSERT_EQ(routing::columns(form), rows);
        EXPECT_EQ(routedBy(site, 0x90), rows);
        EXPECT_EQ(routedBy(site, 0x94), rows);
    }
}

TEST_F(Crosspoint, AClickAnywhereInARowPicksIt)
{
    // The rows carry no text, and a plain radio button takes clicks only on its indicator and
    // label. The click lands two pixels from the right edge to prove that the whole width of the
    // row reacts.
    QRadioButton* row = form.RadioGroup6->item(5);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 2, row->height() / 2));
    EXPECT_EQ(form.RadioGroup6->itemIndex(), 5);
    EXPECT_EQ(routedBy(site, 0x90), (Rows{-1, 3, 5, -1}));
}

TEST_F(Crosspoint, EveryRealRoutingChangeWritesTheModuleOnce)
{
    site.clearTranscript();
    QTest::mouseClick(form.RadioGroup5->item(3), Qt::LeftButton);
    EXPECT_EQ(site.transactions(), 0) << "picking the selected row again";

    QTest::mouseClick(form.RadioGroup5->item(6), Qt::LeftButton);
    EXPECT_EQ(site.transactions(), 4);

    site.clearTranscript();
    QTest::mouseClick(form.Button12, Qt::LeftButton);
    EXPECT_EQ(site.transactions(), 4) << "Init XMAT writes the same image again";
    EXPECT_EQ(routedBy(site, 0x90), (Rows{-1, 6, -1, -1}));
}

TEST_F(Crosspoint, AnOutputsNameSwitchesItOffAndNamesLightWhileActive)
{
    // Three outputs are active, so the click below has to switch off LNK1 alone and leave PIP and
    // 23tx routed and lit.
    routing::route(form, {2, 3, 6, -1});
    EXPECT_EQ(nameColour(form.Label13), aqua);
    EXPECT_EQ(nameColour(form.Label15), aqua);
    EXPECT_EQ(nameColour(form.Label16), buttonFace());
    site.clearTranscript();

    QTest::mouseClick(form.Label15, Qt::LeftButton);

    EXPECT_EQ(form.RadioGroup6->itemIndex(), -1);
    EXPECT_EQ(routedBy(site, 0x90), (Rows{2, 3, -1, -1}));
    EXPECT_EQ(nameColour(form.Label15), buttonFace());
    EXPECT_EQ(nameColour(form.Label13), aqua);
    // Clearing the column in code runs no handler of its own: one update.
    EXPECT_EQ(site.transactions(), 4);

    site.clearTranscript();
    QTest::mouseClick(form.Label15, Qt::LeftButton);
    EXPECT_EQ(site.transactions(), 4) << "an output already off is written again";
    EXPECT_EQ(form.RadioGroup6->itemIndex(), -1);
}

TEST_F(Crosspoint, RelayLampAndBitNeedTheBoxAndTheOvlyInput)
{
    struct Case {
        const char* what;
        Rows rows;
        bool relay;
        bool lamp;
    };
    const Case cases[] = {
        {"relay, OVLY routed", {-1, 4, -1, -1}, true, true},
        {"no relay, OVLY routed", {-1, 4, -1, -1}, false, false},
        {"relay, OVLY not routed", {-1, 5, 0, -1}, true, false},
        {"relay, all on OVLY", {4, 4, 4, 4}, true, true},
    };
    // The cases build on one another. A click toggles the box, so it is made only when the state
    // has to change. The first three cases therefore end with an update from the box, while the
    // last, where the box is already on, ends with the one from the routing.
    for (const Case& c : cases) {
        routing::route(form, c.rows);
        if (form.CheckBox10->isChecked() != c.relay)
            QTest::mouseClick(form.CheckBox10, Qt::LeftButton);
        // isHidden tells the label's own state, which can be checked even while the window is not
        // on screen; isVisible would also depend on the window.
        EXPECT_EQ(!form.Label2->isHidden(), c.lamp) << c.what;
        const std::uint8_t control = c.lamp ? 0x02 : 0x00;
        // Only the high chips carry the relay bit, since OVLY is input 5; the control register of
        // 0x90 must stay 0 even when the lamp is lit.
        EXPECT_EQ(site.registers(0x92)[1], control) << c.what;
        EXPECT_EQ(site.registers(0x96)[1], control) << c.what;
        EXPECT_EQ(site.registers(0x90)[1], 0) << c.what;
    }
}

TEST_F(Crosspoint, JoinInputsFollowsTheUsedInputsButNotOvly)
{
    routing::route(form, {4, 3, -1, -1});
    QTest::mouseClick(form.CheckBox1, Qt::LeftButton);

    // " PIP" follows the PIP output, whatever its input; input 5 has no relay.
    EXPECT_TRUE(form.CheckBox15->isChecked());
    EXPECT_TRUE(form.CheckBox14->isChecked());
    for (QCheckBox* box : {form.CheckBox11, form.CheckBox12, form.CheckBox13, form.CheckBox16,
                           form.CheckBox17, form.CheckBox18, form.CheckBox19, form.CheckBox20,
                           form.CheckBox21, form.CheckBox22})
        EXPECT_FALSE(box->isChecked()) << box->text().toStdString();
    // PIP is bit 0x01 and CAM bit 0x04. The other latch belongs to the output relays and stays
    // clear while Join OUTPUTs is off.
    EXPECT_EQ(site.latch(0x78), 0x05);
    EXPECT_EQ(site.latch(0x76), 0x00);

    // Inputs 1 and 8 are now used and PIP is off, so the link has to release old boxes as well as
    // set new ones. LNK1 and LNK2 share input 1, which still means one box: 0x10 for LINK1 and
    // 0x80 for AUX2 make 0x90.
    routing::route(form, {-1, 7, 0, 0});
    EXPECT_FALSE(form.CheckBox15->isChecked());
    EXPECT_FALSE(form.CheckBox14->isChecked());
    EXPECT_TRUE(form.CheckBox11->isChecked());
    EXPECT_TRUE(form.CheckBox18->isChecked());
    EXPECT_EQ(site.latch(0x78), 0x90);
    EXPECT_EQ(busLog(form), QStringList({"0", "12", "-----", "12", "2"}));
}

TEST_F(Crosspoint, JoinOutputsFollowsTheUsedOutputsOnly)
{
    // Two boxes that belong to neither link are switched on by hand first, to show that the rules
    // leave them alone.
    form.CheckBox22->setChecked(true);
    form.CheckBox25->setChecked(true);
    routing::route(form, {0, 3, 6, -1});
    QTest::mouseClick(form.CheckBox29, Qt::LeftButton);

    EXPECT_TRUE(form.CheckBox19->isChecked());
    EXPECT_TRUE(form.CheckBox20->isChecked());
    EXPECT_FALSE(form.CheckBox21->isChecked());
    EXPECT_TRUE(form.CheckBox22->isChecked()) << "no link touches HI PWR";
    EXPECT_TRUE(form.CheckBox25->isChecked()) << "nor the video identifier";
    EXPECT_FALSE(form.CheckBox15->isChecked()) << "PIP has no 10A relay";
    // Four bits for four boxes: the 23tx and LNK1 relays set by the link, and the two set by hand.
    EXPECT_EQ(site.latch(0x76), 0x80 | 0x20 | 0x40 | 0x01);
    EXPECT_EQ(site.latch(0x78), 0x00);
}

// Every rule writes the board once itself; a box that really changes has
// written it once more from its own handler before that.
TEST_F(Crosspoint, BothLinksWriteTheBoardOncePerRuleAndOncePerChangedBox)
{
    QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
    QTest::mouseClick(form.CheckBox29, Qt::LeftButton);

    struct Case {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers and get the form
        // as an argument.
        void (*act)(TForm1&);
        int changedBoxes;
    };
    // The order matters, because each changedBoxes counts from the routing the previous case left.
    // LNK1 onto input 1 changes only one box since PIP has already switched LINK1 on.
    const Case cases[] = {
        {"Init XMAT, nothing changed", [](TForm1& f) { QTest::mouseClick(f.Button12, Qt::LeftButton); }, 0},
        {"PIP to input 1: LINK1 and PIP",
         [](TForm1& f) { QTest::mouseClick(f.RadioGroup4->item(0), Qt::LeftButton); }, 2},
        {"23tx from input 4 to 6: CAM off, WFAX on",
         [](TForm1& f) { QTest::mouseClick(f.RadioGroup5->item(5), Qt::LeftButton); }, 2},
        {"LNK1 onto input 1 with PIP: 10A LNK1",
         [](TForm1& f) { QTest::mouseClick(f.RadioGroup6->item(0), Qt::LeftButton); }, 1},
        {"23tx off by its name: WFAX and 23TX off",
         [](TForm1& f) { QTest::mouseClick(f.Label14, Qt::LeftButton); }, 2},
    };
    for (const Case& c : cases) {
        site.clearTranscript();
        c.act(form);
        // Eleven rules run with both links on: three for Join OUTPUTs and eight for Join INPUTs,
        // which are the seven inputs other than OVLY and the PIP output.
        const int boardUpdates = 11 + c.changedBoxes;
        EXPECT_EQ(routing::relayBoardUpdates(site), boardUpdates) << c.what;
        EXPECT_EQ(routing::crosspointUpdates(site), 1) << c.what;
        // A board update takes three transactions and the crosspoint update four. PIP to input 1
        // thus makes 11 + 2 = 13 board updates and 3 * 13 + 4 = 43 transactions.
        EXPECT_EQ(site.transactions(), 3 * boardUpdates + 4) << c.what;
        // The board's writes come first, and the bus log keeps only the crosspoint's lines.
        EXPECT_EQ(site.transcript()[1], "AW:3B") << c.what;
        EXPECT_EQ(busLog(form).size(), 5) << c.what;
    }
    // PIP and LNK1 remain, both on input 1: the LNK1 output relay is 0x20, and LINK1 with PIP
    // gives 0x10 + 0x01.
    EXPECT_EQ(site.latch(0x76), 0x20);
    EXPECT_EQ(site.latch(0x78), 0x11);
}

TEST_F(Crosspoint, SwitchingALinkOffLeavesTheRelayBoxes)
{
    QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
    QTest::mouseClick(form.CheckBox29, Qt::LeftButton);
    routing::route(form, {0, 3, -1, -1});
    site.clearTranscript();

    QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
    EXPECT_EQ(routing::relayBoardUpdates(site), 3) << "only Join OUTPUTs' rules";
    site.clearTranscript();
    QTest::mouseClick(form.CheckBox29, Qt::LeftButton);
    EXPECT_EQ(routing::relayBoardUpdates(site), 0);
    EXPECT_EQ(routing::crosspointUpdates(site), 1);

    // With both links off the new routing reaches the crosspoint only. The CAM and PIP boxes stay
    // on although neither is in use any more, so the latch keeps 0x10 + 0x04 + 0x01 = 0x15. The
    // board count still runs from the last clear and covers this change too.
    routing::route(form, {-1, 6, -1, -1});
    EXPECT_TRUE(form.CheckBox11->isChecked());
    EXPECT_TRUE(form.CheckBox14->isChecked());
    EXPECT_TRUE(form.CheckBox15->isChecked());
    EXPECT_TRUE(form.CheckBox19->isChecked());
    EXPECT_FALSE(form.CheckBox17->isChecked());
    EXPECT_EQ(routing::relayBoardUpdates(site), 0);
    EXPECT_EQ(site.latch(0x78), 0x15);
}

TEST_F(Crosspoint, UpdateClearsTheBusWindowAndRunsAtTheDelayBoxsDelay)
{
    form.SpinEdit2->setValue(501);
    // The byte box and the gauge get values other than their cleared ones, so that the resets
    // checked below can be seen.
    form.Edit3->setText("77");
    form.Gauge1->setProgress(100);
    QTest::mouseClick(form.Button12, Qt::LeftButton);
    EXPECT_EQ(form.Edit3->text(), "0");
    EXPECT_EQ(form.Gauge1->progress(), 0);

    // The opening INIT runs at the delay last set, here the same one.
    const auto before = site.counts();
    QTest::mouseClick(form.Button12, Qt::LeftButton);
    const auto after = site.counts();
    EXPECT_EQ((after.waitCounts - before.waitCounts) / (after.waits - before.waits), 501u);
}

TEST_F(Crosspoint, WithoutAModuleEveryChipReportsInTurn)
{
    for (std::uint8_t chip : crosspointChips)
        site.removeChip(chip);
    site.clearTranscript();
    // textChanged fires only when the text really differs. The chip number makes the four messages
    // distinct, so each one is recorded, not just the last that stays in the line.
    QSignalSpy messages(form.Edit1, &QLineEdit::textChanged);
    std::vector<std::size_t> busSoFar;  // words of the transcript at each message
    // The lambda runs while the text is being set and so catches how far the bus had got. An
    // unanswered chip takes four words, S, address, N and P, and its message comes after the
    // third: 3, then 4 more for each further chip.
    QObject::connect(form.Edit1, &QLineEdit::textChanged,
                     [&] { busSoFar.push_back(site.transcript().size()); });

    QTest::mouseClick(form.Button12, Qt::LeftButton);

    QStringList shown;
    for (const auto& m : messages)
        shown << m.at(0).toString();
    EXPECT_EQ(shown, QStringList({" ERROR :  XMAT IC-1 not found !!!", " ERROR :  XMAT IC-2 not found !!!",
                                  " ERROR :  XMAT IC-3 not found !!!", " ERROR :  XMAT IC-4 not found !!!"}));
    // Each chip's text comes within its own transaction ("S AW:48 N P"),
    // before its stop.
    EXPECT_EQ(busSoFar, (std::vector<std::size_t>{3, 7, 11, 15}));
    EXPECT_EQ(form.Edit1->text(), " ERROR :  XMAT IC-4 not found !!!");
    EXPECT_EQ(site.transcriptText(), "S AW:48 N P S AW:49 N P S AW:4A N P S AW:4B N P");
}

TEST_F(Crosspoint, AMissingChipDoesNotStopTheOthers)
{
    site.removeChip(0x92);
    // PIP on input 8 changes only the high half, select 0x03 and enable 0x01. The missing IC-2 and
    // the answering IC-4 should both get it, so the two can be compared; the low chips keep the
    // 23tx routing from the start.
    QTest::mouseClick(form.RadioGroup4->item(7), Qt::LeftButton);

    EXPECT_EQ(form.Edit1->text(), " ERROR :  XMAT IC-2 not found !!!");
    EXPECT_EQ(site.registers(0x90), (Registers{0x0C, 0x00, 0x02}));
    EXPECT_EQ(site.registers(0x92), (Registers{0x00, 0x00, 0x00})) << "keeps what it had";
    EXPECT_EQ(site.registers(0x94), (Registers{0x0C, 0x00, 0x02}));
    EXPECT_EQ(site.registers(0x96), (Registers{0x03, 0x00, 0x01}));
}

TEST(CrosspointAtStart, AMissingChipIsReportedAndTheOthersGetTheRouting)
{
    // The chips are changed before the form exists, because its constructor already writes the
    // module; the shared fixture would come too late for that.
    OnSite bus;
    bus.site.removeChip(0x94);
    // A value the start image does not contain, so the zeros expected at the end prove that IC-4
    // was written after IC-3 failed to answer.
    bus.site.setRegisters(0x96, {0xA5, 0xA5, 0xA5});
    TForm1 form;
    EXPECT_EQ(form.Edit1->text(), " ERROR :  XMAT IC-3 not found !!!");
    EXPECT_EQ(routedBy(bus.site, 0x90), (Rows{-1, 3, -1, -1}));
    EXPECT_EQ(bus.site.registers(0x96), (Registers{0x00, 0x00, 0x00}));
}
