// The window while a long update drives the bus: it paints meanwhile, and
// what the operator and the timers do meanwhile runs after the update, in
// the order it came.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <csignal>
#include <gtest/gtest.h>

#include "bus_work_port.h"
#include "event_order.h"
#include "main_window.h"
#include "queued_input.h"
#include "termination_signals.h"
#include "widgets/plain_edit.h"
#include "widgets/press_button.h"
#include "widgets/spin_edit.h"

namespace {

using namespace std::chrono_literals;

// The expose events a window takes: each one has Qt put what the window
// shows back on the screen for the area the window system asks for.
class ExposeCounter : public QObject {
public:
    std::atomic<int> exposes = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        exposes += event->type() == QEvent::Expose;
        return false;
    }
};

// The shown window on a slow bus: at the largest delay the address scan
// takes most of a second.
class LongUpdate : public testing::Test {
protected:
    explicit LongUpdate(std::chrono::microseconds perAccess = {}) : port(perAccess)
    {
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.SpinEdit2->setValue(10000);
        site.clearTranscript();
    }

    BusWorkPort port;
    serbus::sim::Site& site = port.site;
    TForm1 form;
};

}  // namespace

TEST_F(LongUpdate, RepaintsWhatIsUncoveredMeanwhileAndRunsTheClicksMadeMeanwhileAfterItInOrder)
{
    ExposeCounter window;
    form.windowHandle()->installEventFilter(&window);
    QStringList toggled;
    QObject::connect(form.CheckBox11, &QCheckBox::toggled, [&] { toggled << "LINK1"; });
    QObject::connect(form.CheckBox12, &QCheckBox::toggled, [&] { toggled << "LINK2"; });
    int exposesAtClicks = -1;
    bool busyPointer = false;
    port.at(2000, [&] {  // about a tenth into the scan
        exposesAtClicks = window.exposes;
        busyPointer = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
        queued::uncover(form.Label3);
        queued::click(form.CheckBox11);
        queued::click(form.CheckBox12);
    });

    form.Button5Click();

    EXPECT_GT(window.exposes, exposesAtClicks) << "the uncovered area left unpainted during the scan";
    EXPECT_TRUE(busyPointer);
    EXPECT_TRUE(toggled.isEmpty()) << "a click ran inside the scan";
    EXPECT_EQ(startConditions(site), 255) << "the scan's probes, and nothing between them";
    EXPECT_EQ(site.transcript().back(), "P");

    EXPECT_TRUE(QTest::qWaitFor([&] { return toggled.size() == 2; }));
    EXPECT_EQ(toggled, (QStringList{"LINK1", "LINK2"}));
    EXPECT_EQ(site.latch(0x78), 0x18) << "both relays, written after the scan";
    EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::overrideCursor(); })) << "the pointer stays busy";
}

namespace {

// An object that notes the events of the program's own types it is sent.
class OwnEvents : public QObject {
public:
    explicit OwnEvents(QStringList& noted) : noted_(noted) {}

protected:
    bool event(QEvent* event) override
    {
        if (event->type() < QEvent::User)
            return QObject::event(event);
        noted_ << "posted event";
        return true;
    }

private:
    QStringList& noted_;
};

}  // namespace

// What a handler leaves for later while it drives the bus (the program's
// deferred work, an event of its own type) would start a handler in the
// middle of a transaction: it waits, and runs in its place among the clicks;
// deferred work whose object has gone meanwhile runs not at all.
TEST_F(LongUpdate, WhatTheHandlerLeavesForLaterRunsAfterItInItsPlace)
{
    QStringList ran;
    OwnEvents own(ran);
    QObject::connect(form.CheckBox11, &QCheckBox::toggled, [&] { ran << "LINK1"; });
    QObject::connect(form.CheckBox12, &QCheckBox::toggled, [&] { ran << "LINK2"; });
    port.at(2000, [&] { queued::click(form.CheckBox11); });
    port.at(500, [&] {
        later(&form, [&] { ran << "deferred"; });
        QCoreApplication::postEvent(&own, new QEvent(QEvent::User));
        auto* gone = new QObject;
        later(gone, [&] { ran << "deferred for an object gone"; });
        delete gone;
    });
    port.at(500, [&] { queued::click(form.CheckBox12); });

    form.Button5Click();

    EXPECT_TRUE(ran.isEmpty()) << "ran inside the scan: " << ran.join(", ").toStdString();
    EXPECT_EQ(startConditions(site), 255);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran.size() == 4; }));
    QTest::qWait(50);
    EXPECT_EQ(ran, (QStringList{"LINK1", "deferred", "posted event", "LINK2"}));
}

namespace {

// The part of the window's picture on the screen that the widget covers: on
// the offscreen platform, what was painted into the window's backing store.
QImage onScreen(QWidget* widget)
{
    const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
    const QPixmap shown =
        widget->screen()->grabWindow(widget->window()->winId(), at.x(), at.y(), widget->width(), widget->height());
    return shown.toImage().convertToFormat(QImage::Format_RGB32);
}

bool allOf(const QImage& image, QColor colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != colour)
                return false;
    return !image.isNull();
}

}  // namespace

// The scan first empties the bus log of the start-up update's lines, and
// lists no chip until address byte 118: a tenth into it, what the screen
// shows of the log is an empty list.  Qt lays out a list some moments after
// its items change, on a timer of its own, which runs meanwhile.
TEST_F(LongUpdate, WhenTheWindowPaintsItShowsWhatTheHandlerHasDoneSoFar)
{
    const QColor empty = form.ListBox1->palette().color(QPalette::Base);
    ASSERT_FALSE(allOf(onScreen(form.ListBox1), empty)) << "the start-up log not shown";
    QImage log;
    port.at(2000, [&] { log = onScreen(form.ListBox1); });

    form.Button5Click();

    EXPECT_TRUE(allOf(log, empty)) << "the screen still showed the start-up log";
}

// A termination signal during the scan, after a click: the click runs first,
// then the signal's handler, once.
TEST_F(LongUpdate, ASignalRunsOnceAfterTheClickMadeBeforeIt)
{
    TerminationSignals termination;
    QStringList ran;
    QObject::connect(&termination, &TerminationSignals::arrived, [&] { ran << "signal"; });
    QObject::connect(form.CheckBox11, &QCheckBox::toggled, [&] { ran << "LINK1"; });
    port.at(2000, [&] { queued::click(form.CheckBox11); });
    port.at(500, [] { raise(SIGTERM); });

    form.Button5Click();

    EXPECT_TRUE(ran.isEmpty()) << "ran inside the scan: " << ran.join(", ").toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran.size() == 2; }));
    QTest::qWait(50);
    EXPECT_EQ(ran, (QStringList{"LINK1", "signal"}));
    EXPECT_EQ(termination.caught(), SIGTERM);
}

// A timer that fell due during the scan ticks once after it, and not at all
// when it was stopped or started afresh meanwhile: Qt gives the timer
// started afresh the id of the one it stopped.
TEST_F(LongUpdate, ATimerDueMeanwhileTicksOnceAfterItUnlessStoppedOrStartedAfresh)
{
    struct Meanwhile {
        const char* what;
        std::function<void(QTimer&)> change;
        int ticksAfter;
    };
    const Meanwhile cases[] = {
        {"left alone", [](QTimer&) {}, 1},
        {"stopped", [](QTimer& timer) { timer.stop(); }, 0},
        {"started afresh", [](QTimer& timer) { timer.start(60000); }, 0},
    };
    for (const Meanwhile& c : cases) {
        SCOPED_TRACE(c.what);
        QTimer timer;
        timer.setInterval(5);
        int ticks = 0, ticksDuringScan = -1;
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start();
        port.at(2000, [&] { c.change(timer); });

        form.Button5Click();
        ticksDuringScan = ticks;
        QCoreApplication::processEvents();

        EXPECT_EQ(ticksDuringScan, 0);
        EXPECT_EQ(ticks, c.ticksAfter) << "ticks due during the scan";
    }
}

namespace {

// A port at about 300 us a line access: a relay-board update takes a tenth
// of a second.
class SlowRelayUpdate : public LongUpdate {
protected:
    SlowRelayUpdate() : LongUpdate(300us) {}
};

}  // namespace

// The operator holds a camera button, and the focus goes to another program
// while the press's own update is still on the bus: the camera stays on to
// the end of that update, and its release is written after it.
TEST_F(SlowRelayUpdate, AHeldCameraButtonLosingTheFocusMeanwhileLetsGoAfterTheUpdate)
{
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    port.at(20, [] { queued::focusToAnotherProgram(); });

    QTest::mousePress(form.SpeedButton1, Qt::LeftButton);

    EXPECT_EQ(site.latch(0x7A), 0x02) << "the release ran inside the press's update";
    EXPECT_TRUE(form.SpeedButton1->isHeld());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.SpeedButton1->isHeld(); }));
    EXPECT_EQ(site.latch(0x7A), 0x00);
    EXPECT_EQ(startConditions(site), 6) << "the press's update, then the release's";
}

// On a slow port one operation can last longer than the window may go
// without painting: a byte (a read on an adapter with a cached status: some
// 50 ms), or the bus idle or a start, whose line accesses wait for the
// adapter too.  Once the port has shown itself slow, or when it has just
// been chosen (its first operation may be the library's measurement of the
// adapter), the window paints during one.
TEST(SlowPort, TheWindowPaintsDuringOneLongOperation)
{
    struct Case {
        const char* what;
        std::chrono::milliseconds perAccess;
        void (TForm1::*handler)();
        int uncoverAt, lookAt;  // line changes into the handler, in the same operation
        const char* logged;
    };
    const Case cases[] = {
        {"a byte written", 2ms, &TForm1::Button17Click, 5, 10, "No ACK!"},  // some 60 ms; 20 ms on
        {"the bus idle before a start", 20ms, &TForm1::Button8Click, 1, 1, "START"},  // 40 ms; 20 ms on
    };
    for (const Case& c : cases)
        for (const bool chosen : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (chosen ? ", the port just chosen" : ", the port found slow"));
            BusWorkPort port;
            TForm1 form;
            form.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
            ExposeCounter window;
            form.windowHandle()->installEventFilter(&window);
            port.takeEachAccess(c.perAccess);
            form.Edit3->setText("144");
            if (chosen)
                form.RadioGroup2Click();  // its first operation may be the adapter's measurement
            else
                (form.*c.handler)();
            int before = -1, after = -1;
            port.at(c.uncoverAt, [&] {
                before = window.exposes;
                queued::uncover(form.Label3);
            });
            port.at(c.lookAt, [&] { after = window.exposes; });

            (form.*c.handler)();

            EXPECT_GT(after, before) << "painted only after the operation";
            EXPECT_EQ(form.ListBox1->item(form.ListBox1->count() - 1)->text(), c.logged) << "the handler's outcome";
        }
}

// The Qt this run meets: the one built with, or, in the ordering tests' run
// under another Qt (KONTRA_TEST_QT_VERSION), that one.
TEST(QtUnderTest, IsTheVersionThisRunMeets)
{
    const QByteArray other = qgetenv("KONTRA_TEST_QT_VERSION");
    EXPECT_STREQ(qVersion(), other.isEmpty() ? QT_VERSION_STR : other.constData());
}
