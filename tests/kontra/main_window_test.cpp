/*
 * Drives the panel's main window through its real widgets and checks what follows in the widgets'
 * own state, in busPort() and in the chips of a simulated site. The tests on the fixture share
 * nothing but its form and site; the one that needs chips missing at creation builds its own.
 * Tests that end the program first queue the closing act with a zero timer and then enter
 * QApplication::exec(), since a quit has an effect only while the event loop runs.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <unistd.h>

#include "busy_folders.h"
#include "no_real_ports.h"
#include "placement.h"
#include "site_fixture.h"
#include "widgets/plain_edit.h"
#include "widgets/press_button.h"
#include "widgets/radio_group.h"
#include "widgets/spin_edit.h"

namespace {

// What Edit1 shows when no message is pending, leading space included.
const QString idle = " System messages";

}  // namespace

using MainWindow = WindowOnSite;

TEST_F(MainWindow, ControlsSitWhereTheDesignPutsThem)
{
    // A name that is not found ends expectPlaces alone, at that entry; the size checks below still
    // run.
    expectPlaces(form.centralWidget(), {
        {"Label3", {16, 24, 60, 16}},    {"SpinEdit2", {16, 48, 65, 26}},
        {"RadioGroup2", {96, 0, 73, 97}}, {"Edit1", {296, 384, 233, 17}},
        {"ListBox1", {536, 8, 79, 80}},  {"Button1", {544, 380, 81, 25}},
        {"Bevel2", {264, 0, 361, 97}},   {"Label4", {384, 46, 48, 25}},
        {"Button8", {272, 8, 81, 17}},   {"Button17", {272, 24, 81, 17}},
        {"Button6", {272, 40, 81, 17}},  {"Button7", {272, 56, 81, 17}},
        {"Button9", {272, 72, 81, 17}},  {"Edit3", {384, 20, 41, 21}},
        {"Button5", {448, 8, 73, 17}},   {"Button18", {448, 40, 73, 17}},
        {"Gauge1", {360, 72, 169, 17}},
    });
    EXPECT_EQ(form.centralWidget()->size(), QSize(632, 410));
    // Equal minimum and maximum sizes keep the operator from resizing the window, so the fixed
    // places stay right.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
}

// A frame laid over a control would keep the mouse from it.
TEST_F(MainWindow, TheMouseReachesEveryControl)
{
    form.show();
    for (QWidget* control : form.centralWidget()->findChildren<QWidget*>()) {
        const QString name = control->objectName();
        // Left out are unnamed children, such as those Qt makes inside its own widgets, the
        // frames, and controls that are hidden at the start, which no click can reach.
        if (name.isEmpty() || name.startsWith("Bevel") || name == "Panel2" || control->isHidden())
            continue;
        // childAt() wants a point in the central widget's coordinates, so the centre is mapped up
        // through however many parents lie between.
        const QPoint centre = control->mapTo(form.centralWidget(), control->rect().center());
        QWidget* hit = form.centralWidget()->childAt(centre);
        ASSERT_NE(hit, nullptr) << name.toStdString();
        // childAt() gives the innermost widget, so a hit on a part of the control, such as a
        // button inside a group, counts too.
        EXPECT_TRUE(hit == control || control->isAncestorOf(hit))
            << name.toStdString() << " is under " << hit->objectName().toStdString();
    }
}

TEST_F(MainWindow, CaptionsAndHintsAreTheSystemsOwn)
{
    EXPECT_TRUE(form.windowTitle().startsWith(" MOKA  v 1.00    XMAT & RBNK tools   "));
    EXPECT_EQ(form.RadioGroup2->title(), " I2C bus ");
    EXPECT_EQ(form.RadioGroup2->toolTip(), "Select & Test  I/O port");
    EXPECT_EQ(form.Button1->text(), "&Quit");
    EXPECT_EQ(form.Button1->toolTip(), "Program exit");
    EXPECT_EQ(form.Button17->toolTip(), "Write Byt to I2C bus");
    EXPECT_EQ(form.Edit3->toolTip(), "Enter Byte for I2C bus (dec. value 0-254 only!)");
    QStringList menus;
    for (QAction* menu : form.MainMenu1->actions())
        menus << menu->text();
    EXPECT_EQ(menus, QStringList({"&File", "Tools", "&Help"}));
    EXPECT_EQ(form.Hard1->text(), "Hard&ware");
    // The mask looks at the Tab bit alone: Tab passes the box by, while focus by a click is left
    // open.
    EXPECT_EQ(form.SpinEdit2->focusPolicy() & Qt::TabFocus, 0);
}

TEST_F(MainWindow, CreationWritesTheCrosspointAndSelectsCom2)
{
    EXPECT_EQ(busPort().base, 0x2F8);
    EXPECT_EQ(busPort().name, "COM2");
    // Select, control, enable. Enable 0x02 switches on output 1 alone, counting from 0; its select
    // bits 2 and 3 in 0x0C are both set, giving row 3, which is input 4.
    EXPECT_EQ(site.registers(0x90), (std::array<std::uint8_t, 3>{0x0C, 0x00, 0x02}));
    EXPECT_EQ(form.Edit1->text(), idle);
    EXPECT_FALSE(form.Timer2->isActive());
}

TEST(MainWindowWithoutModules, StartShowsTheLastCrosspointErrorUntilItExpires)
{
    OnSite bus;
    // The chips must go before the form is made, because its creation is what writes to them.
    for (std::uint8_t chip : {std::uint8_t{0x90}, std::uint8_t{0x92}, std::uint8_t{0x94}, std::uint8_t{0x96}})
        bus.site.removeChip(chip);
    TForm1 form;
    // All four chips are missing but Edit1 holds one message, so the error of the chip written
    // last, IC-4 at 0x96, is the one that stays.
    EXPECT_EQ(form.Edit1->text(), " ERROR :  XMAT IC-4 not found !!!");
    EXPECT_TRUE(form.Timer2->isActive());
    EXPECT_EQ(form.Timer2->interval(), 10000);

    // Calling the timeout's handler directly spares the test the ten seconds.
    form.Timer2Timer();
    EXPECT_EQ(form.Edit1->text(), idle);
    EXPECT_FALSE(form.Timer2->isActive());
}

TEST_F(MainWindow, EveryRealChangeOfTheMessageRestartsItsCountdown)
{
    form.Edit1->setText("first");
    // The wait makes a restart visible: of 10000 ms about 9970 are left, and a restart would bring
    // the number back up.
    QTest::qWait(30);
    const int afterWait = form.Timer2->remainingTime();
    // QLineEdit sends no textChanged for an equal text, so the countdown must run on.
    form.Edit1->setText("first");
    EXPECT_LE(form.Timer2->remainingTime(), afterWait);

    form.Edit1->setText("second");
    EXPECT_GT(form.Timer2->remainingTime(), afterWait);

    QTest::keyClick(form.Edit1, Qt::Key_A);
    EXPECT_TRUE(form.Timer2->isActive());
}

// The delay box steps by its arrows and arrow keys, the scan-time box by its
// arrows only; a wheel turn over either, focused or not, changes nothing.
TEST_F(MainWindow, AWheelTurnOverTheSpinBoxesChangesNothing)
{
    form.show();
    for (SpinEdit* box : {form.SpinEdit2, form.OVLYpage}) {
        SCOPED_TRACE(box->objectName().toStdString());
        QSignalSpy changes(box, &SpinEdit::changed);
        const int value = box->value();
        // Unfocused comes first, because the box keeps the focus once it has it.
        for (bool focused : {false, true}) {
            if (focused)
                box->setFocus();
            // Over the box's text too it is the box that gets the turn: Qt
            // passes it on from the text, which takes none.
            for (int delta : {120, -120, 120 * 3}) {
                const QPointF at = box->rect().center();
                // The angle is in eighths of a degree, so 120 is one notch of a usual wheel and
                // 360 is three.
                QWheelEvent wheel(at, box->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, Qt::NoModifier,
                                  Qt::NoScrollPhase, false);
                QApplication::sendEvent(box, &wheel);
            }
        }
        EXPECT_EQ(box->value(), value);
        // Counting the signals also catches a step up and a step down that cancel out in the
        // value.
        EXPECT_EQ(changes.count(), 0);
    }
}

TEST_F(MainWindow, PickingAPortTestsItAndSwitchesTheBus)
{
    const BusyTestFolders folders;
    // In a test run COM1 leads to a device that does not exist, which counts as busy. The bus
    // moves to its base address all the same.
    QTest::mouseClick(form.RadioGroup2->item(0), Qt::LeftButton);
    EXPECT_EQ(busPort().base, 0x3F8);
    EXPECT_EQ(form.Edit1->text(), " DANGER :  ** COM busy **   Select new one!");

    QTest::mouseClick(form.RadioGroup2->item(1), Qt::LeftButton);
    EXPECT_EQ(busPort().base, 0x2F8);
    EXPECT_EQ(form.Edit1->text(), " Selected COM ok!");
}

TEST_F(MainWindow, APortLockedByALiveProcessIsBusyButSelected)
{
    const BusyTestFolders folders;
    // Lock files are named after the last part of the device's path, so /dev/null makes the one
    // below LCK..null.
    const ScopedComDevice com3(3, "/dev/null");
    form.RadioGroup2->setItemIndex(2);
    EXPECT_EQ(form.Edit1->text(), " Selected COM ok!");

    // The parent process is sure to be alive and is not this one, whose own lock would not count.
    folders.write("lock/LCK..null", uucpLock(getppid()));
    // Only a change of port runs the busy test, so the selection has to leave COM3 and come back
    // for the new lock to be seen.
    form.RadioGroup2->setItemIndex(1);
    form.RadioGroup2->setItemIndex(2);

    EXPECT_EQ(busPort().base, 0x3E8);
    EXPECT_EQ(busPort().name, "COM3");
    EXPECT_EQ(form.Edit1->text(), " DANGER :  ** COM busy **   Select new one!");
}

// Hold "U" with the mouse and press Down on the port group: the command
// ends on the board that got it, not on the new port's.
TEST_F(MainWindow, AHeldCameraCommandEndsOnTheOldPortBeforeThePortChanges)
{
    const BusyTestFolders folders;
    serbus::sim::Site com3;
    const AttachedPort attached(0x3E8, com3);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // The focus decides where Down leads: from COM2, item 1, to COM3, item 2.
    form.RadioGroup2->item(1)->setFocus();
    QTest::mousePress(form.SpeedButton1, Qt::LeftButton);
    ASSERT_EQ(site.latch(0x7A), 0x02);

    QTest::keyClick(form.RadioGroup2->item(1), Qt::Key_Down);
    EXPECT_EQ(busPort().base, 0x3E8);
    // The old board's latch is cleared although the mouse button is still down.
    EXPECT_EQ(site.latch(0x7A), 0x00);
    EXPECT_FALSE(cameraFlags().up);
    EXPECT_TRUE(form.Label7->text().isEmpty());

    // The release arrives when the new port is already selected. It must not send a second stop
    // there, so COM3's site has to see no transaction at all.
    QTest::mouseRelease(form.SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(com3.transactions(), 0);
}

TEST_F(MainWindow, PickingTheSelectedPortAgainTestsNothing)
{
    // Edit1 still shows the idle text here, so the result of a port test would differ from it and
    // be counted.
    QSignalSpy changes(form.Edit1, &QLineEdit::textChanged);
    QTest::mouseClick(form.RadioGroup2->item(1), Qt::LeftButton);
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(MainWindow, QuitEndsTheProgramWithCodeZeroAndNothingOnTheBus)
{
    const auto before = site.counts();
    QTimer::singleShot(0, form.Button1, [this] { QTest::mouseClick(form.Button1, Qt::LeftButton); });
    EXPECT_EQ(QApplication::exec(), 0);
    // The start-up update is already in the count taken before, so equal counts mean that quitting
    // wrote none.
    EXPECT_EQ(site.counts().controlUpdates, before.controlUpdates);
}

TEST_F(MainWindow, QuittingWithACameraButtonHeldStopsTheCameraFirst)
{
    form.show();
    QTest::mousePress(form.SpeedButton1, Qt::LeftButton);
    ASSERT_EQ(site.latch(0x7A), 0x02);
    // The handler is called directly because the mouse is still held on the camera button.
    QTimer::singleShot(0, form.Button1, [this] { form.Button1Click(); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(site.latch(0x7A), 0x00);
}

TEST_F(MainWindow, AltQQuitsAndAltSStartsTheScanOnlyWhileItsCaptionSaysSo)
{
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // A button's accelerator clicks it after a short animation.
    QTest::keyClick(form.windowHandle(), Qt::Key_S, Qt::AltModifier);
    // The scan starts only when the click's animation ends, so its start is waited for.
    EXPECT_TRUE(QTest::qWaitFor([this] { return form.Timer1->isActive(); }));
    QTest::mouseClick(form.Button13, Qt::LeftButton);
    // Without an ampersand the caption gives the button no accelerator, so the next Alt+S must
    // find nothing to click.
    EXPECT_EQ(form.Button13->text(), "Start SCAN");
    QTest::keyClick(form.windowHandle(), Qt::Key_S, Qt::AltModifier);
    // That nothing happens cannot be waited for; 300 ms is well past the 100 ms of Qt's click
    // animation.
    QTest::qWait(300);
    EXPECT_FALSE(form.Timer1->isActive());

    QTimer::singleShot(0, &form, [this] { QTest::keyClick(form.windowHandle(), Qt::Key_Q, Qt::AltModifier); });
    EXPECT_EQ(QApplication::exec(), 0);
}

TEST_F(MainWindow, ClosingTheWindowEndsTheProgram)
{
    // Qt ends the event loop when the last visible window closes, so the form has to be shown
    // first.
    form.show();
    QTimer::singleShot(0, &form, [this] { form.close(); });
    EXPECT_EQ(QApplication::exec(), 0);
}
