/*
 * Checks how a scan moves the active outputs from input to input, first the stepping rule by
 * itself, then the main window working on a simulated bus. The columns of the form hold the
 * routing, as Rows with one 0-based input per output and -1 for an output that is off. The tests
 * start a scan with the real button but mostly call the timer's handler directly, so they need not
 * wait for ticks. After each such step the routing held at the site must match the columns. Tests
 * that count bus traffic clear the transcript just before the action they measure.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "input_scan.h"
#include "bus_log.h"
#include "module_routing.h"
#include "placement.h"
#include "site_fixture.h"
#include "widgets/click_label.h"
#include "widgets/gauge.h"
#include "widgets/plain_edit.h"
#include "widgets/radio_group.h"
#include "widgets/spin_edit.h"

using routing::Rows;
using routing::routedBy;

TEST(NextScanRow, StepsToTheNextInputAndWrapsAtTheEndOrTheLimit)
{
    // The limit is the last row a scan may reach, itself included, not a number of rows.
    struct Case {
        int row, limit, next;
    };
    // With limit 3, row 2 goes on to 3, and 3 returns to 0, as does 5, which lies beyond it. Limit
    // 8 is past the last row, 7, so the end of the column does the wrapping: 6 gives 7, and 7
    // gives 0.
    const Case cases[] = {
        {3, 8, 4}, {6, 8, 7}, {7, 8, 0}, {7, 7, 0}, {6, 7, 7}, {2, 3, 3},
        {3, 3, 0}, {5, 3, 0}, {0, 0, 0}, {4, 0, 0}, {0, 1, 1}, {1, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nextScanRow(c.row, c.limit), c.next) << c.row << " limit " << c.limit;
}

namespace {

// The controls that a running scan locks, by the names of the design.
const QSet<QString> lockedNames = {
    "Button12",    "Button14",    "SpeedButton1", "SpeedButton2", "SpeedButton3", "SpeedButton4",
    "SpeedButton5", "SpeedButton6", "CheckBox11",  "CheckBox12",   "CheckBox13",   "CheckBox14",
    "CheckBox15",  "CheckBox16",  "CheckBox17",   "CheckBox18",   "CheckBox19",   "CheckBox20",
    "CheckBox21",  "CheckBox22",  "CheckBox23",   "CheckBox24",   "CheckBox25",   "CheckBox26",
    "CheckBox27",  "CheckBox28",  "Button5",      "Button6",      "Button7",      "Button8",
    "Button9",     "Button17",    "Button18",     "Edit3",        "RadioGroup2",  "SpinEdit2",
};

}  // namespace

class Scan : public WindowOnSite {
protected:
    void start()
    {
        // Uses the button, so the locking of the controls and the caption change with the timer.
        // The ASSERT leaves only this helper, and the calling test goes on.
        QTest::mouseClick(form.Button13, Qt::LeftButton);
        ASSERT_TRUE(form.Timer1->isActive());
    }

    // One tick of the scan timer; afterwards the module routes what the
    // columns show.
    Rows step()
    {
        // Calls the handler itself, so a step does not depend on the timer's period or on its
        // running.
        form.Timer1Timer();
        EXPECT_EQ(routedBy(site, 0x90), routing::columns(form));
        EXPECT_EQ(routedBy(site, 0x94), routing::columns(form));
        return routing::columns(form);
    }

    // Items count from 0 and stand for the last row reached: limit(3) lets the scan use rows 0 to
    // 3.
    void limit(int item) { QTest::mouseClick(form.RadioGroup1->item(item), Qt::LeftButton); }
};

TEST_F(Scan, ControlsSitWhereTheDesignPutsThem)
{
    expectPlaces(form.centralWidget(), {
        {"Button13", {8, 380, 89, 26}}, {"OVLYpage", {96, 380, 29, 26}}, {"Label17", {28, 120, 35, 13}},
        {"Label5", {20, 136, 52, 13}},  {"Panel2", {112, 317, 65, 17}},
    });
    EXPECT_EQ(form.Label17->text(), "Scan");
    EXPECT_EQ(form.Label5->text(), "RANGE");
    EXPECT_TRUE(form.Label5->wordWrap());
    EXPECT_EQ(form.Panel2->text(), "Scan ALL inp.");
    EXPECT_EQ(form.Button13->cursor().shape(), Qt::UpArrowCursor);
    EXPECT_EQ(form.OVLYpage->toolTip(), "SCAN time (sec.)");
    // The Tab key passes the box by, though it still handles keys that are sent to it.
    EXPECT_EQ(form.OVLYpage->focusPolicy() & Qt::TabFocus, 0);
}

// The ninth item reads "Scan ALL inp.": the panel lies over its caption and
// a click on it picks that item.
TEST_F(Scan, ScanAllInputsReadsAsTheNinthItem)
{
    // Qt keeps siblings in stacking order, the later ones on top, so a higher index means that the
    // panel covers the group.
    const QObjectList& stacking = form.centralWidget()->children();
    EXPECT_GT(stacking.indexOf(form.Panel2), stacking.indexOf(form.RadioGroup1));

    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Another item is picked first, so that index 8 can only come from the click on the panel.
    limit(3);
    // Sent to the native window, so Qt itself looks for the widget under the pointer, as with a
    // real mouse. A click sent straight to the panel would skip that search.
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {},
                      form.Panel2->mapTo(&form, form.Panel2->rect().center()));
    EXPECT_EQ(form.RadioGroup1->itemIndex(), 8);
}

TEST_F(Scan, ScanButtonSwitchesStateAndTimerWithoutTouchingTheBus)
{
    // The ampersand marks the shortcut letter and is there only at creation; after a stop the
    // caption is set without it.
    EXPECT_EQ(form.Button13->text(), "Start &SCAN");
    EXPECT_EQ(form.Button13->toolTip(), "Start AUTO loop");
    EXPECT_FALSE(form.Timer1->isActive());
    site.clearTranscript();

    QTest::mouseClick(form.Button13, Qt::LeftButton);
    EXPECT_EQ(form.Button13->text(), "Stop SCAN");
    EXPECT_EQ(form.Button13->toolTip(), "Stop AUTO loop");
    EXPECT_TRUE(form.Timer1->isActive());
    EXPECT_EQ(site.transactions(), 0);

    step();
    site.clearTranscript();
    QTest::mouseClick(form.Button13, Qt::LeftButton);
    EXPECT_EQ(form.Button13->text(), "Start SCAN");
    EXPECT_EQ(form.Button13->toolTip(), "Start AUTO loop");
    EXPECT_FALSE(form.Timer1->isActive());
    EXPECT_EQ(site.transactions(), 0);
    // The form starts with the second output on row 3 and the one step took it to 4. Stopping
    // neither moves it back nor writes anything.
    EXPECT_EQ(routing::columns(form), (Rows{-1, 4, -1, -1})) << "stopping keeps the last step's routing";
}

TEST_F(Scan, RunningLocksExactlyTheThirtySixControls)
{
    // Leaves out unnamed widgets and Qt's internal ones, whose names begin with qt_, as the list
    // of locked names could not refer to them.
    auto namedControls = [this] {
        QList<QWidget*> controls;
        for (QWidget* w : form.findChildren<QWidget*>())
            if (!w->objectName().isEmpty() && !w->objectName().startsWith("qt_"))
                controls << w;
        return controls;
    };
    // Everything must be enabled beforehand, or a control found disabled later could not be put
    // down to the scan.
    for (QWidget* w : namedControls())
        ASSERT_TRUE(w->isEnabled()) << w->objectName().toStdString();

    start();
    QSet<QString> disabled;
    for (QWidget* w : namedControls()) {
        EXPECT_EQ(w->isEnabled(), !lockedNames.contains(w->objectName())) << w->objectName().toStdString();
        if (!w->isEnabled())
            disabled << w->objectName();
    }
    // The loop above only visits widgets that exist. Comparing the sets also catches a listed name
    // that no control of the form carries.
    EXPECT_EQ(disabled, lockedNames);
    for (QAction* entry : form.MainMenu1->findChildren<QAction*>())
        EXPECT_TRUE(entry->isEnabled()) << entry->text().toStdString();

    QTest::mouseClick(form.Button13, Qt::LeftButton);
    for (QWidget* w : namedControls())
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
}

namespace {

// Pixels of the control's picture in the red of "Init XMAT".
int redPixels(QWidget* control)
{
    const QImage picture = control->grab().toImage();
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // A clear red is asked for, with some room for softened edges: (220, 60, 60) counts,
            // (255, 128, 128) does not.
            count += c.red() >= 200 && c.green() <= 80 && c.blue() <= 80;
        }
    return count;
}

}  // namespace

// A locked control that kept its colour would look usable and do nothing.
TEST_F(Scan, LockedControlsGreyTheirCaptions)
{
    form.show();
    // Shows that the red can be found while the button is enabled; without this, finding none
    // during the scan would prove nothing.
    EXPECT_GT(redPixels(form.Button12), 0);
    start();
    for (const QString& name : lockedNames) {
        auto* control = form.findChild<QWidget*>(name);
        EXPECT_EQ(redPixels(control), 0) << name.toStdString();
    }
    QTest::mouseClick(form.Button13, Qt::LeftButton);
    EXPECT_GT(redPixels(form.Button12), 0);
}

TEST_F(Scan, ClicksOnTheLockedControlsSendNothing)
{
    form.show();
    start();
    site.clearTranscript();
    const auto before = site.counts();
    for (const QString& name : lockedNames) {
        auto* control = form.findChild<QWidget*>(name);
        QTest::mouseClick(control, Qt::LeftButton);
        QTest::mousePress(control, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(3, 3));
    }
    // The group's buttons are clicked one by one, since a click on the middle of the group need
    // not meet any of them.
    for (QRadioButton* port : form.RadioGroup2->findChildren<QRadioButton*>())
        QTest::mouseClick(port, Qt::LeftButton);
    QTest::keyClicks(form.Edit3, "12");

    EXPECT_EQ(site.counts().controlUpdates, before.controlUpdates);
    EXPECT_EQ(busPort().base, 0x2F8);
    EXPECT_EQ(form.Edit3->text(), "0");
    EXPECT_TRUE(form.Timer1->isActive());
}

TEST_F(Scan, StartRoutingStepsThroughAllInputs)
{
    start();
    // The scan goes on from row 3, where the output stands at creation, so the first step gives 4,
    // and after 7 it wraps to 0.
    for (int row : {4, 5, 6, 7, 0, 1}) {
        site.clearTranscript();
        EXPECT_EQ(step(), (Rows{-1, row, -1, -1}));
        // The routing as it stood, then the moved output.
        EXPECT_EQ(routing::crosspointUpdates(site), 2);
    }
}

TEST_F(Scan, OutputsAboveTheLimitReturnToInputOne)
{
    limit(3);  // "   4 - CAM"
    // Puts the second output on row 5, beyond the limit of 3, so the first step has to bring it
    // back to row 0.
    QTest::mouseClick(form.RadioGroup5->item(5), Qt::LeftButton);
    start();
    for (int row : {0, 1, 2, 3, 0})
        EXPECT_EQ(step(), (Rows{-1, row, -1, -1}));
}

TEST_F(Scan, LimitOneHoldsEveryActiveOutputOnInputOne)
{
    routing::route(form, {2, 3, 7, -1});
    limit(0);  // "   1 - LINK1"
    start();
    site.clearTranscript();
    EXPECT_EQ(step(), (Rows{0, 0, 0, -1}));
    // One update for the routing as it stood and one for each of the three active outputs that
    // moved.
    EXPECT_EQ(routing::crosspointUpdates(site), 4);

    site.clearTranscript();
    EXPECT_EQ(step(), (Rows{0, 0, 0, -1}));
    // The outputs already stand on row 0, the only row allowed, so nothing moves and just the
    // standing routing is written. That single update takes the 4 transactions counted below.
    EXPECT_EQ(routing::crosspointUpdates(site), 1);
    EXPECT_EQ(site.transactions(), 4);
}

TEST_F(Scan, WithNoActiveOutputEachStepStillWritesTheModuleOnce)
{
    // Switches off the second output, the only one active at creation. The 4 transactions per step
    // are then one update, with no move after it.
    QTest::mouseClick(form.Label14, Qt::LeftButton);
    start();
    for (int i = 0; i < 2; ++i) {
        site.clearTranscript();
        EXPECT_EQ(step(), (Rows{-1, -1, -1, -1}));
        EXPECT_EQ(site.transactions(), 4);
    }
}

TEST_F(Scan, TheModulePassesThroughEachOutputsMoveInOutputOrder)
{
    routing::route(form, {0, 1, 2, 3});
    start();
    site.clearTranscript();
    EXPECT_EQ(step(), (Rows{1, 2, 3, 4}));
    // Outputs move one at a time, so the module briefly holds mixed states: after the first move,
    // outputs one and two are both on row 1.
    EXPECT_EQ(routing::routingsWritten(site.transcript()),
              (std::vector<Rows>{{0, 1, 2, 3}, {1, 1, 2, 3}, {1, 2, 2, 3}, {1, 2, 3, 3}, {1, 2, 3, 4}}));
    EXPECT_EQ(busLog(form), QStringList({"57", "7", "-----", "0", "8"}));

    // Two outputs on one input move together, one update each.
    routing::route(form, {6, -1, 6, -1});
    site.clearTranscript();
    EXPECT_EQ(step(), (Rows{7, -1, 7, -1}));
    EXPECT_EQ(routing::routingsWritten(site.transcript()),
              (std::vector<Rows>{{6, -1, 6, -1}, {7, -1, 6, -1}, {7, -1, 7, -1}}));
}

TEST_F(Scan, ColumnsNamesAndLimitStayInTheOperatorsHands)
{
    routing::route(form, {0, 3, -1, -1});
    start();
    EXPECT_EQ(step(), (Rows{1, 4, -1, -1}));

    QTest::mouseClick(form.Label13, Qt::LeftButton);
    // A click on a column is written at once, without waiting for the next step.
    EXPECT_EQ(routedBy(site, 0x90), (Rows{-1, 4, -1, -1}));
    EXPECT_EQ(step(), (Rows{-1, 5, -1, -1}));
    EXPECT_EQ(step(), (Rows{-1, 6, -1, -1})) << "an output switched off stays off";

    QTest::mouseClick(form.RadioGroup6->item(2), Qt::LeftButton);
    EXPECT_EQ(routedBy(site, 0x90), (Rows{-1, 6, 2, -1}));
    EXPECT_EQ(step(), (Rows{-1, 7, 3, -1})) << "the next step moves on from the clicked input";

    limit(2);  // "   3 - 13CM"
    // Rows 7 and 3 both lie beyond the new limit of 2, so both outputs return to row 0 in the same
    // step.
    EXPECT_EQ(step(), (Rows{-1, 0, 0, -1}));
}

TEST_F(Scan, ScanTimeBoxSetsThePeriodOnlyWhenItChanges)
{
    EXPECT_EQ(form.OVLYpage->value(), 4);
    EXPECT_EQ(form.Timer1->interval(), 2000) << "the box is not applied at creation";

    QTest::keyClick(form.OVLYpage, Qt::Key_Up);
    EXPECT_EQ(form.Timer1->interval(), 5000);
    QTest::keyClick(form.OVLYpage, Qt::Key_Down);
    EXPECT_EQ(form.OVLYpage->value(), 4);
    // The value is in seconds and the interval in milliseconds. Returning to 4 gives 4000 and not
    // the 2000 of creation, because by now the box has been changed.
    EXPECT_EQ(form.Timer1->interval(), 4000);

    QTest::keyClicks(form.OVLYpage, "7");
    EXPECT_EQ(form.OVLYpage->value(), 4) << "the box takes no typing";

    // While running, a new period starts afresh from the change.
    start();
    QTest::keyClick(form.OVLYpage, Qt::Key_Up);
    EXPECT_TRUE(form.Timer1->isActive());
    EXPECT_EQ(form.Timer1->interval(), 5000);
    // More than 4000 ms left means that the countdown began again at 5000; the rest of the old
    // period could be 4000 at most.
    EXPECT_GT(form.Timer1->remainingTime(), 4000);
}

TEST_F(Scan, TheScanTimerRunsTheStep)
{
    start();
    // Shortened so that the test need not wait out the 2 seconds set at creation. The wait ends as
    // soon as the second output has left row 3.
    form.Timer1->setInterval(1);
    EXPECT_TRUE(QTest::qWaitFor([this] { return form.RadioGroup5->itemIndex() != 3; }, 5000));
    QTest::mouseClick(form.Button13, Qt::LeftButton);
}

// A locked control ignores the operator, not the program.
TEST_F(Scan, LinksStillSetTheLockedRelayBoxesAndWriteTheBoard)
{
    QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
    QTest::mouseClick(form.CheckBox29, Qt::LeftButton);
    ASSERT_TRUE(form.CheckBox14->isChecked());
    start();
    ASSERT_FALSE(form.CheckBox14->isEnabled());
    site.clearTranscript();

    EXPECT_EQ(step(), (Rows{-1, 4, -1, -1}));

    // Disabling a box in Qt blocks the operator's mouse and keys, while a change made by code
    // still takes effect, so the step can clear the box as the output leaves row 3.
    EXPECT_FALSE(form.CheckBox14->isChecked());
    EXPECT_EQ(routing::relayBoardUpdates(site), 11 + 11 + 1);
    EXPECT_EQ(site.latch(0x78), 0x00);
    EXPECT_EQ(site.latch(0x76), 0x80);
}

TEST_F(Scan, ToolsMenuRunsTheAddressScanDuringAScan)
{
    start();
    ASSERT_FALSE(form.Button5->isEnabled());
    // The button for the address scan is locked, but the menu entry is not, so the scan can still
    // be run this way.
    form.FindI2Ccircuits1->trigger();
    // The log gives addresses in decimal: 118 is 0x76 and 144 is 0x90, both used in hexadecimal by
    // other tests here.
    EXPECT_EQ(busLog(form), QStringList({"118", "119", "120", "121", "122", "123", "144",
                                                    "145", "146", "147", "148", "149", "150", "151"}));
    EXPECT_EQ(form.Gauge1->progress(), 254);
}

TEST_F(Scan, QuittingDuringAScanWritesNothing)
{
    start();
    const auto before = site.counts();
    // Queued before exec() so that the click arrives inside the running loop, where quitting has
    // an effect.
    QTimer::singleShot(0, form.Button1, [this] { QTest::mouseClick(form.Button1, Qt::LeftButton); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(site.counts().controlUpdates, before.controlUpdates);
}
