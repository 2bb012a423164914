// The program's windows on a real X server, on a port as slow as a USB
// adapter, clicked and typed at through the server while a handler drives
// the bus: what the operator does meanwhile runs when the handler has
// returned, in the order it was done, whichever event dispatcher Qt runs.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>

#include "bus_work_port.h"
#include "main_window.h"
#include "module_routing.h"
#include "program.h"
#include "windows_run.h"
#include "widgets/press_button.h"
#include "widgets/radio_group.h"
#include "widgets/spin_edit.h"
#include "x_input.h"

namespace {

using namespace std::chrono_literals;

constexpr std::uint8_t ic3 = 0x7A;

// Two outputs active, so that a scan step is three crosspoint updates: on a
// port at 200 us a line access each takes about a tenth of a second, and
// the scan's period is set shorter than a step.
void scanWithStepsLongerThanThePeriod(TForm1& form)
{
    QTest::mouseClick(form.RadioGroup4->item(1), Qt::LeftButton);
    form.Timer1->setInterval(100);
    form.Button13Click();
}

}  // namespace

// Stop SCAN clicked during a step ends the scan when that step ends: the tick
// that fell due meanwhile starts no further step.
TEST(OnAnXServer, StopScanDuringAStepLongerThanThePeriodTakesEffectWhenTheStepEnds)
{
    BusWorkPort port(200us);
    serbus::sim::Site& site = port.site;
    XInput x;
    int updates = -1;
    QString caption;
    const WindowsEnd end = runWindowsAnd([&](TForm1& form) {
        scanWithStepsLongerThanThePeriod(form);
        site.clearTranscript();
        const QPoint stop = XInput::centre(form.Button13);
        port.at(300, [&x, stop] { x.click(stop); });  // inside the first step
        endWhen(form, [&] {
            if (form.Timer1->isActive())
                return false;
            QTest::qWait(500);  // five periods
            updates = routing::crosspointUpdates(site);
            caption = form.Button13->text();
            return true;
        });
    });
    EXPECT_EQ(end.exitCode, 0);
    EXPECT_EQ(updates, 3) << "the step in progress, and no other";
    EXPECT_EQ(caption, "Start SCAN");
}

// Quit or the window's close button during a step: the step ends, then the
// program, with no further step, and a click made after it does not run.
// Where each is, is taken before the step.
TEST(OnAnXServer, QuitOrTheCloseButtonDuringAStepEndTheProgramWhenTheStepEnds)
{
    const std::pair<const char*, std::function<void(XInput&)> (*)(TForm1&)> ways[] = {
        {"Quit", [](TForm1& form) -> std::function<void(XInput&)> {
             return [at = XInput::centre(form.Button1)](XInput& x) { x.click(at); };
         }},
        {"the close button", [](TForm1& form) -> std::function<void(XInput&)> {
             return [window = form.winId()](XInput& x) { x.closeButton(window); };
         }},
    };
    for (const auto& [name, take] : ways) {
        SCOPED_TRACE(name);
        BusWorkPort port(200us);
        serbus::sim::Site& site = port.site;
        XInput x;
        int updates = -1;
        std::size_t atQuit = 0;
        bool relay = true;
        const WindowsEnd end = runWindowsAnd([&, take = take](TForm1& form) {
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, &form, [&] {
                updates = routing::crosspointUpdates(site);
                atQuit = site.transcript().size();
                relay = form.CheckBox10->isChecked();
            });
            scanWithStepsLongerThanThePeriod(form);
            site.clearTranscript();
            port.at(300, [&x, taking = take(form)] { taking(x); });
            // A moment later, as a hand would: a window manager's click-to-focus
            // grab has the server report a release where the pointer is when the
            // grab lets go.  The relay box stays usable during the scan.
            port.at(50, [&x, relayBox = XInput::centre(form.CheckBox10)] { x.click(relayBox); });
        });
        EXPECT_EQ(end.exitCode, 0);
        EXPECT_EQ(updates, 3) << "the step in progress, and no other";
        EXPECT_FALSE(relay) << "the click after the quit request ran";
        EXPECT_EQ(site.transcript().size(), atQuit) << "nothing on the bus after the quit";
    }
}

// "U" held with the mouse and "Find IC's" started from the keyboard: the
// command ends before the scan, not when the mouse is let go during it.
TEST(OnAnXServer, ACameraCommandEndsBeforeTheAddressScanNotWithTheReleaseDuringIt)
{
    BusWorkPort port(50us);
    serbus::sim::Site& site = port.site;
    XInput x;
    bool held = true;
    std::string bus;
    int starts = 0;
    const WindowsEnd end = runWindowsAnd([&](TForm1& form) {
        form.activateWindow();
        if (!QTest::qWaitForWindowActive(&form))
            QCoreApplication::exit(1);
        form.Button5->setFocus();
        x.press(XInput::centre(form.SpeedButton1));
        if (!QTest::qWaitFor([&] { return site.latch(ic3) == 0x02; }))
            QCoreApplication::exit(1);
        site.clearTranscript();
        port.at(3000, [&] { x.release(); });  // during the scan
        x.key("space");
        endWhen(form, [&] {
            if (startConditions(site) < 3 + 255)
                return false;
            QTest::qWait(200);
            held = form.SpeedButton1->isHeld() || !form.Label7->text().isEmpty();
            bus = site.transcriptText();
            starts = startConditions(site);
            return true;
        });
    });
    EXPECT_EQ(end.exitCode, 0);
    EXPECT_FALSE(held);
    EXPECT_TRUE(bus.starts_with("S AW:3B A DW:00 A P S AW:3C A DW:00 A P S AW:3D A DW:00 A P S AW:00 N P"))
        << bus.substr(0, 200);
    EXPECT_EQ(starts, 3 + 255) << "the release, the scan, and nothing after";
}

// TERM during the scan, after a click: the scan ends, the click runs, and
// then the program ends by the signal.
TEST(OnAnXServer, TermDuringBusWorkRunsAfterTheClickMadeBeforeIt)
{
    BusWorkPort port(50us);
    serbus::sim::Site& site = port.site;
    XInput x;
    bool linked = false;
    const WindowsEnd end = runWindowsAnd([&](TForm1& form) {
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, &form, [&] { linked = form.CheckBox11->isChecked(); });
        site.clearTranscript();
        port.at(2000, [&x, at = XInput::centre(form.CheckBox11)] { x.click(at); });
        port.at(1000, [] { raise(SIGTERM); });
        form.Button5Click();
    });
    EXPECT_EQ(end.signal, SIGTERM);
    EXPECT_TRUE(linked);
    EXPECT_EQ(site.latch(0x78), 0x10);
    EXPECT_EQ(startConditions(site), 255 + 3) << "the scan, then the click's update";
}

// The scan first empties the bus log of the start-up update's lines, and
// lists no chip until address byte 118: a quarter into it, what the X server
// shows of the log is an empty list.
TEST(OnAnXServer, TheBusLogShowsWhatTheScanHasDoneSoFar)
{
    BusWorkPort port(200us);
    XInput x;
    bool empty = false;
    const WindowsEnd end = runWindowsAnd([&](TForm1& form) {
        const QRect log(form.ListBox1->mapToGlobal(QPoint(0, 0)), form.ListBox1->size());
        const QColor background = form.ListBox1->palette().color(QPalette::Base);
        port.at(2000, [&, log, background] { empty = x.showsOnly(log, background); });
        form.Button5Click();
        QCoreApplication::quit();
    });
    EXPECT_EQ(end.exitCode, 0);
    EXPECT_TRUE(empty) << "the screen still showed the start-up log";
}

// Two clicks during the scan, the second box first: neither runs inside
// the scan, both after it, in the order they were made.
TEST(OnAnXServer, ClicksDuringBusWorkRunAfterItInTheOrderMade)
{
    BusWorkPort port(50us);
    XInput x;
    QStringList ran, ranDuringTheScan;
    const WindowsEnd end = runWindowsAnd([&](TForm1& form) {
        QObject::connect(form.CheckBox11, &QCheckBox::toggled, [&] { ran << "LINK1"; });
        QObject::connect(form.CheckBox12, &QCheckBox::toggled, [&] { ran << "LINK2"; });
        port.at(1000, [&x, at = XInput::centre(form.CheckBox12)] { x.click(at); });
        port.at(2000, [&x, at = XInput::centre(form.CheckBox11)] { x.click(at); });
        form.Button5Click();
        ranDuringTheScan = ran;
        endWhen(form, [&] { return ran.size() == 2; });
    });
    EXPECT_EQ(end.exitCode, 0);
    EXPECT_TRUE(ranDuringTheScan.isEmpty()) << ranDuringTheScan.join(", ").toStdString();
    EXPECT_EQ(ran, (QStringList{"LINK2", "LINK1"}));
}
