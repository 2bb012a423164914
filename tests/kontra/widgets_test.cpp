// The controls' event rules, driven through real widgets on the offscreen
// platform.

#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "site_fixture.h"
#include "widgets/click_label.h"
#include "widgets/gauge.h"
#include "widgets/plain_edit.h"
#include "widgets/press_button.h"
#include "widgets/radio_group.h"
#include "widgets/spin_edit.h"

namespace {

// A shown, active top-level window to put a control on.
class Shown : public testing::Test {
protected:
    // EXPECT and not ASSERT, because a fatal assertion returns from its function and a constructor
    // can't do that: a window that fails to appear is reported, and the test body still runs.
    // Activating the window is what lets setFocus() on a child give it the real focus.
    Shown()
    {
        window.resize(400, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Lives in the base, so it is built before a derived fixture's controls and destroyed after
    // them. Each control leaves its parent first; the other way round, the window would delete
    // children that are members and not on the heap.
    QWidget window;
};

// --- RadioGroup ------------------------------------------------------------

class RadioGroupTest : public Shown {
protected:
    // A child made after its parent was shown stays hidden until it is shown itself.
    RadioGroupTest() { group.show(); }

    // A point inside item i, far to the right of its indicator.
    void clickRow(int i)
    {
        QRadioButton* b = group.item(i);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->width() - 3, b->height() / 2));
    }

    // Four items with empty captions, so the valid indices are 0 to 3. The spy below connects to
    // the group and must stay declared after it.
    RadioGroup group{QString(), QStringList(4, QString()), &window};
    QSignalSpy clicks{&group, &RadioGroup::clicked};
};

TEST_F(RadioGroupTest, SettingANewItemRaisesClickedInsideTheSetter)
{
    // -2 differs from every real index and from the -1 of an empty selection, so a handler that
    // did not run can't pass for one that did.
    int seen = -2;
    // Reading the index inside the handler proves that the new item is already set when clicked is
    // raised; looking after the setter returns would not show that order.
    QObject::connect(&group, &RadioGroup::clicked, [&] { seen = group.itemIndex(); });
    group.setItemIndex(2);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(seen, 2);
    EXPECT_TRUE(group.item(2)->isChecked());

    // The current item, an index past the last item and one below -1 are all ignored: no signal,
    // and the selection stays at 2.
    group.setItemIndex(2);
    group.setItemIndex(7);
    group.setItemIndex(-5);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(group.itemIndex(), 2);
}

TEST_F(RadioGroupTest, ClearingTheSelectionRaisesNothing)
{
    // Picking item 1 raises the one signal counted below. The change to -1 is silent, and so is
    // repeating it.
    group.setItemIndex(1);
    group.setItemIndex(-1);
    group.setItemIndex(-1);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(group.itemIndex(), -1);
    for (int i = 0; i < group.count(); ++i)
        EXPECT_FALSE(group.item(i)->isChecked()) << i;

    group.setItemIndex(1);
    EXPECT_EQ(clicks.count(), 2) << "the item cleared before is a new pick again";
}

TEST_F(RadioGroupTest, TheOperatorsPickRaisesClickedOnlyWhenItChangesTheItem)
{
    clickRow(3);
    EXPECT_EQ(group.itemIndex(), 3);
    EXPECT_EQ(clicks.count(), 1);
    clickRow(3);
    EXPECT_EQ(clicks.count(), 1);
    clickRow(0);
    EXPECT_EQ(group.itemIndex(), 0);
    EXPECT_EQ(clicks.count(), 2);
}

TEST_F(RadioGroupTest, ArrowKeysMoveTheSelection)
{
    // The four signals are the mouse pick of 1 and the three moves 1 to 2, 2 to 1 and 1 to 0. Each
    // key goes to the item selected by then, since the previous move changed it.
    clickRow(1);
    group.item(1)->setFocus();
    QTest::keyClick(group.item(1), Qt::Key_Down);
    EXPECT_EQ(group.itemIndex(), 2);
    QTest::keyClick(group.item(2), Qt::Key_Up);
    QTest::keyClick(group.item(1), Qt::Key_Up);
    EXPECT_EQ(group.itemIndex(), 0);
    EXPECT_EQ(clicks.count(), 4);
}

using InputNamesBesideColumns = WindowOnSite;

// The input names (nine items, 240 high) stand beside the output columns
// (eight items, 216 high) at the same top: with the window's font their rows
// meet.  (A font with a line height of 11, or of 20 and more, would not:
// 224 / 9 rows against 200 / 8.)
TEST_F(InputNamesBesideColumns, TheirRowsLineUp)
{
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The items have different groups as parents, so their own positions can't be compared;
    // mapTo() brings them all into the form's coordinates.
    const auto row = [&](RadioGroup* group, int i) {
        const QRadioButton* item = group->item(i);
        return QRect(item->mapTo(&form, QPoint(0, 0)), item->size());
    };
    SCOPED_TRACE(testing::Message() << "font height " << form.RadioGroup1->fontMetrics().height());
    // The names have a ninth row with no counterpart in the columns, so the comparison stops after
    // eight.
    for (RadioGroup* column : {form.RadioGroup4, form.RadioGroup5, form.RadioGroup6, form.RadioGroup7})
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(row(form.RadioGroup1, i).top(), row(column, i).top()) << i;
            EXPECT_EQ(row(form.RadioGroup1, i).height(), row(column, i).height()) << i;
        }
}

// --- SpinEdit --------------------------------------------------------------

class SpinEditTest : public Shown {
protected:
    SpinEditTest() { box.show(); }

    // Returns the value after every key, so a test compares the whole path and not just where it
    // ends.
    std::vector<int> press(Qt::Key key, int times)
    {
        std::vector<int> values;
        for (int i = 0; i < times; ++i) {
            QTest::keyClick(&box, key);
            values.push_back(box.value());
        }
        return values;
    }

    // The box's inner text field, which holds the selection and the raw text.
    QLineEdit* edit() const { return box.findChild<QLineEdit*>(); }

    // Types over the whole text.
    void type(const QString& text)
    {
        // With everything selected, the first key replaces the old text and the rest append. The
        // box therefore sees each prefix: typing 12 gives "1" and then "12".
        edit()->selectAll();
        QTest::keyClicks(&box, text);
    }

    // Lowest value 1, highest 10000, step 500, starting at 1. The start is off the multiples of
    // 500, which makes the way up differ from the way down.
    SpinEdit box{1, 10000, 500, 1, &window};
    QSignalSpy changes{&box, &SpinEdit::changed};
};

// The values of 21 steps up from 1: nineteen from 501 to 9501, then 10000 because 9501 + 500 =
// 10001 is cut to the bound, then 10000 again for a step that can't move.
std::vector<int> upFromOne()
{
    std::vector<int> v;
    for (int x = 501; x <= 9501; x += 500)
        v.push_back(x);
    v.push_back(10000);
    v.push_back(10000);
    return v;
}

// The values of 21 steps down from 10000: nineteen from 9500 to 500, then 1 because 500 - 500 = 0
// lies below the range, then 1 again. Coming down from the bound lands on multiples of 500, not on
// the values passed going up.
std::vector<int> downFromTenThousand()
{
    std::vector<int> v;
    for (int x = 9500; x >= 500; x -= 500)
        v.push_back(x);
    v.push_back(1);
    v.push_back(1);
    return v;
}

TEST_F(SpinEditTest, ArrowKeysStepByTheIncrementAndStopAtTheBounds)
{
    EXPECT_EQ(press(Qt::Key_Up, 21), upFromOne());
    EXPECT_EQ(press(Qt::Key_Down, 21), downFromTenThousand());
    // The last of the 21 presses in each direction stays at the bound and raises nothing, which
    // leaves 20 changes up and 20 down.
    EXPECT_EQ(changes.count(), 40);
}

// Qt's own spin box moves ten steps on a page key; here it is one, so 1 goes to 501 and not to
// 5001. The third press down is already at the bound.
TEST_F(SpinEditTest, PageKeysStepOnce)
{
    EXPECT_EQ(press(Qt::Key_PageUp, 2), (std::vector<int>{501, 1001}));
    EXPECT_EQ(press(Qt::Key_PageDown, 3), (std::vector<int>{501, 1, 1}));
}

TEST_F(SpinEditTest, TheArrowButtonsStep)
{
    QStyleOptionSpinBox option;
    option.initFrom(&box);
    option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    // The style decides where the arrows lie, so their rectangles are asked from it and the clicks
    // hold whatever the style's layout.
    const QRect up = box.style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, &box);
    const QRect down = box.style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxDown, &box);
    QTest::mouseClick(&box, Qt::LeftButton, {}, up.center());
    EXPECT_EQ(box.value(), 501);
    QTest::mouseClick(&box, Qt::LeftButton, {}, down.center());
    // The first click brings 501 back to 1; this one finds the box at its lower bound and changes
    // nothing.
    QTest::mouseClick(&box, Qt::LeftButton, {}, down.center());
    EXPECT_EQ(box.value(), 1);
}

// Three rules meet here. Blanks around a number and a plus sign are accepted; a whole number out
// of range goes to the nearer bound, even one too long for an int, by its sign; and text that is
// no whole decimal number reads as the minimum, 1.
TEST_F(SpinEditTest, TypedTextReadsAsAWholeNumberInRange)
{
    struct Case {
        QString text;
        int value;
    };
    const Case cases[] = {
        {"4321", 4321}, {" 42 ", 42},      {"+7", 7},      {"0", 1},       {"-5", 1},
        {"20000", 10000}, {"99999999999999999999", 10000}, {"-99999999999999999999", 1},
        {"abc", 1},     {"", 1},           {"12x", 1},     {"4.5", 1},     {"$1F", 1},
    };
    for (const Case& c : cases) {
        // Set directly and not typed, so the keyboard handling has no say in which texts reach the
        // reading of the value.
        edit()->setText(c.text);
        EXPECT_EQ(box.value(), c.value) << c.text.toStdString();
    }
}

// The value is in range while the text is still wrong, so the text is what gets checked. "077" is
// in range already and is still rewritten, in plain form.
TEST_F(SpinEditTest, LosingTheFocusPullsTheTextIntoRange)
{
    PlainEdit other("", &window);
    other.show();
    for (const auto& [typed, shown] : {std::pair{"20000", "10000"}, {"abc", "1"}, {"0", "1"}, {"077", "77"}}) {
        box.setFocus();
        type(typed);
        other.setFocus();
        EXPECT_EQ(box.text(), shown) << typed;
    }
}

TEST_F(SpinEditTest, ChangedIsRaisedOnlyWhenTheValueChanges)
{
    box.setValue(5);
    box.setValue(5);
    EXPECT_EQ(changes.count(), 1);
    box.setFocus();
    type("x");  // reads as 1
    EXPECT_EQ(changes.count(), 2);
    type("0");  // still reads as 1
    type("1");
    EXPECT_EQ(changes.count(), 2);
    type("12");
    EXPECT_EQ(changes.count(), 3) << "typing 12 over 1 passes through 1";
}

TEST_F(SpinEditTest, SetValueClamps)
{
    box.setValue(123456);
    EXPECT_EQ(box.text(), "10000");
    box.setValue(-3);
    EXPECT_EQ(box.text(), "1");
}

// The 7 lies inside the range 1 to 9, so nothing but the typing switch can refuse it. Backspace
// covers deletion, which would otherwise empty the field.
TEST_F(SpinEditTest, WithTypingOffOnlyTheArrowsChangeIt)
{
    SpinEdit scanTime(1, 9, 1, 4, &window);
    scanTime.setTypingAllowed(false);
    scanTime.show();
    scanTime.setFocus();
    QTest::keyClicks(&scanTime, "7");
    QTest::keyClick(&scanTime, Qt::Key_Backspace);
    EXPECT_EQ(scanTime.text(), "4");
    QTest::keyClick(&scanTime, Qt::Key_Up);
    EXPECT_EQ(scanTime.value(), 5);
}

// --- Gauge -----------------------------------------------------------------

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        // False passes the event on, so the widget still paints while it is being counted.
        return false;
    }
};

class GaugeTest : public Shown {
protected:
    GaugeTest()
    {
        gauge.setGeometry(10, 10, 169, 17);
        gauge.show();
        QApplication::processEvents();
    }

    Gauge gauge{0, 254, &window};
    PaintCounter counter{&gauge};
};

// -1 and 255 are the nearest values outside 0 to 254. Staying at 100 shows that they are dropped:
// clamping would have left 0 or 254.
TEST_F(GaugeTest, IgnoresValuesOutsideItsRange)
{
    gauge.setProgress(100);
    for (int v : {-1, 255, 100000})
        gauge.setProgress(v);
    EXPECT_EQ(gauge.progress(), 100);
}

// The address scan holds the window: no event loop runs between the steps.
TEST_F(GaugeTest, PaintsANewValueAtOnceAndAnUnchangedOneNever)
{
    gauge.setProgress(127);
    EXPECT_EQ(counter.paints, 1);
    gauge.setProgress(127);
    gauge.setProgress(300);
    EXPECT_EQ(counter.paints, 1);
}

// A scan moves the gauge 254 times; it paints only the steps that show.
TEST_F(GaugeTest, PaintsEveryChangeOfItsBlocksAndNoStepThatDrawsTheSame)
{
    // Starts from an empty gauge, with paints still pending run off before the counter is zeroed,
    // so that the count holds nothing but the loop's own.
    gauge.setProgress(0);
    QApplication::processEvents();
    counter.paints = 0;
    int changes = 0;
    for (int v = 1; v <= 254; ++v) {
        const int before = gauge.filledBlocks();
        const int paints = counter.paints;
        gauge.setProgress(v);
        // No events are processed inside the loop, so a paint seen here took place within
        // setProgress() itself.
        if (gauge.filledBlocks() != before) {
            ++changes;
            EXPECT_EQ(counter.paints, paints + 1) << v;
        }
    }
    // Each block change was seen to paint once, so equal totals mean that the steps in between
    // painted nothing.
    EXPECT_EQ(counter.paints, changes);
    EXPECT_EQ(gauge.filledBlocks(), gauge.blocks());
    EXPECT_GT(gauge.blocks(), 15);
}

// --- PressButton -----------------------------------------------------------

class PressButtonTest : public Shown {
protected:
    PressButtonTest()
    {
        button.setGeometry(20, 20, 25, 25);
        button.show();
    }

    // Sent to the native window and not to the button, so Qt itself picks the child under the
    // pointer and applies its grab, popup and modal rules. The button covers 20 to 44 both ways,
    // and the default point lies inside it.
    void press(Qt::MouseButton b = Qt::LeftButton, QPoint at = {30, 30})
    {
        QTest::mousePress(window.windowHandle(), b, {}, at);
    }
    void release(Qt::MouseButton b = Qt::LeftButton, QPoint at = {30, 30})
    {
        QTest::mouseRelease(window.windowHandle(), b, {}, at);
    }

    PressButton button{"U", &window};
    QSignalSpy downs{&button, &PressButton::mouseDown};
    QSignalSpy ups{&button, &PressButton::mouseUp};
};

TEST_F(PressButtonTest, ReportsThePressAndTheReleaseWhereverThePointerGoes)
{
    press();
    EXPECT_EQ(downs.count(), 1);
    EXPECT_TRUE(button.isHeld());
    EXPECT_TRUE(button.isDown());
    // Off the button, back onto it, then outside the window altogether: none of these moves may
    // end the hold or raise a second press.
    QTest::mouseMove(window.windowHandle(), {200, 200});
    QTest::mouseMove(window.windowHandle(), {30, 30});
    QTest::mouseMove(window.windowHandle(), {-40, -40});
    EXPECT_EQ(ups.count(), 0);
    EXPECT_TRUE(button.isDown());
    release(Qt::LeftButton, {-40, -40});
    EXPECT_EQ(ups.count(), 1);
    EXPECT_FALSE(button.isHeld());
    EXPECT_FALSE(button.isDown());
    EXPECT_EQ(downs.count(), 1);
}

// The right button starts the hold, so the left one's press and release during it count for
// nothing. The release that ends it comes at a point off the button.
TEST_F(PressButtonTest, AnyMouseButtonOperatesItAndOnlyItsOwnReleaseEndsTheHold)
{
    press(Qt::RightButton);
    press(Qt::LeftButton);
    release(Qt::LeftButton);
    EXPECT_EQ(downs.count(), 1);
    EXPECT_EQ(ups.count(), 0);
    release(Qt::RightButton, {300, 250});
    EXPECT_EQ(ups.count(), 1);
}

// Qt delivers the second press of a double click to a widget as a different event type, so a
// control that handles plain presses alone would report one of the two.
TEST_F(PressButtonTest, EveryPressOfADoubleClickIsReported)
{
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, {30, 30});
    EXPECT_EQ(downs.count(), 2);
    EXPECT_EQ(ups.count(), 2);
}

TEST_F(PressButtonTest, APressWhileDisabledDoesNothing)
{
    button.setEnabled(false);
    press();
    release();
    EXPECT_EQ(downs.count(), 0);
    EXPECT_EQ(ups.count(), 0);
}

// Each of these takes the rest of the press away from the button: a
// disabled button is sent no release; a popup, a modal window or another
// active window takes the pointer; a hidden button has lost its grab.
TEST_F(PressButtonTest, AHoldThatLosesItsReleaseEndsAtOnce)
{
    QMenu popup;
    popup.addAction("x");
    QDialog modal(&window);
    modal.setModal(true);
    QWidget otherWindow;
    // The entries capture the popup and the windows by reference, so these are declared first and
    // outlive the table.
    const std::pair<const char*, std::function<void()>> interruptions[] = {
        {"disabled", [&] { button.setEnabled(false); }},
        {"popup", [&] { popup.popup({300, 200}); }},
        {"modal window", [&] { modal.show(); }},
        {"other window active", [&] { otherWindow.show(); QApplication::setActiveWindow(&otherWindow); }},
        {"hidden", [&] { button.hide(); }},
    };
    for (const auto& [what, interrupt] : interruptions) {
        SCOPED_TRACE(what);
        downs.clear();
        ups.clear();
        press();
        ASSERT_EQ(downs.count(), 1);
        interrupt();
        QApplication::processEvents();
        // Checked before the mouse button is let go: the interruption alone must have ended the
        // hold.
        EXPECT_EQ(ups.count(), 1);
        EXPECT_FALSE(button.isHeld());
        EXPECT_FALSE(button.isDown());
        // The real release comes late. It must not raise mouseUp again, and it leaves the mouse
        // button up for the next round.
        release();

        // Undoes every interruption whichever one ran, so each round starts from a visible,
        // enabled button in the active window.
        popup.close();
        modal.close();
        otherWindow.close();
        button.setEnabled(true);
        button.show();
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
        // Counted again, since neither the late release nor the restoring may add a second
        // mouseUp.
        EXPECT_EQ(ups.count(), 1);
    }
}

using PressButtonWindow = Shown;

// The window's handlers must not run from its destructor: Qt deactivates and
// hides a window that is destroyed while shown.
TEST_F(PressButtonWindow, DestroyedWhileAButtonIsHeldRunsNoHandler)
{
    bool formGone = false;
    struct Form : QWidget {
        explicit Form(bool& gone) : gone_(gone) {}
        // Runs before QWidget's destructor, which is where the children are deleted. From here on
        // a handler would be working on a form whose own part is gone.
        ~Form() override { gone_ = true; }
        bool& gone_;
    };
    int lateHandlers = 0;
    auto* form = new Form(formGone);
    form->resize(100, 100);
    auto* button = new PressButton("U", form);
    button->setGeometry(10, 10, 25, 25);
    // Adding the flag counts a mouseUp raised after the form's destructor has run and ignores one
    // raised before it.
    QObject::connect(button, &PressButton::mouseUp, [&] { lateHandlers += formGone; });
    form->show();
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    QTest::mousePress(form->windowHandle(), Qt::LeftButton, {}, {20, 20});
    ASSERT_TRUE(button->isHeld());
    delete form;
    QApplication::processEvents();
    EXPECT_EQ(lateHandlers, 0);
    // Goes to the fixture's window because the form that took the press no longer exists.
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton);  // the test's mouse lets go
}

// --- ClickLabel and PlainEdit ----------------------------------------------

using ClickLabelTest = Shown;
using PlainEditTest = Shown;

// The label covers x 10 to 49 and y 10 to 25, so (20, 15) is inside and (200, 200) outside. After
// the first click come a right click, a press dragged out and a press dragged in; none of them
// adds to the count.
TEST_F(ClickLabelTest, ReportsALeftClickInsideIt)
{
    ClickLabel label("PIP", &window);
    label.setGeometry(10, 10, 40, 16);
    label.show();
    QSignalSpy clicks(&label, &ClickLabel::clicked);
    QWindow* w = window.windowHandle();

    QTest::mouseClick(w, Qt::LeftButton, {}, {20, 15});
    EXPECT_EQ(clicks.count(), 1);
    QTest::mouseClick(w, Qt::RightButton, {}, {20, 15});
    QTest::mousePress(w, Qt::LeftButton, {}, {20, 15});
    QTest::mouseRelease(w, Qt::LeftButton, {}, {200, 200});
    QTest::mousePress(w, Qt::LeftButton, {}, {200, 200});
    QTest::mouseRelease(w, Qt::LeftButton, {}, {20, 15});
    EXPECT_EQ(clicks.count(), 1);
}

// QLineEdit selects its whole text when focus comes by Tab, Backtab or a shortcut, so these are
// the three reasons tried. Cursor position 1 lies inside "123", where a jump to either end would
// show.
TEST_F(PlainEditTest, EnteredByTabItKeepsItsCursorAndSelectsNothing)
{
    QLineEdit before(&window);
    PlainEdit edit("123", &window);
    before.show();
    edit.show();
    edit.setCursorPosition(1);
    for (Qt::FocusReason reason : {Qt::TabFocusReason, Qt::BacktabFocusReason, Qt::ShortcutFocusReason}) {
        // Takes the focus away again, so that each round is a fresh entry into the edit.
        before.setFocus();
        edit.setFocus(reason);
        EXPECT_TRUE(edit.hasFocus());
        EXPECT_FALSE(edit.hasSelectedText()) << reason;
        EXPECT_EQ(edit.cursorPosition(), 1) << reason;
    }
}

}  // namespace
