#include "held_window.h"

#include <QApplication>
#include <QWidget>

#include "bus_thread.h"

namespace {

using namespace std::chrono_literals;

// The longest the window goes without its turn, beside one bus operation on
// the window thread.
constexpr auto turnInterval = 10ms;
constexpr auto busyPointerAfter = 30ms;
// The port is slow from an operation this long on, and stays slow while
// its operations take more than the shortest line operation of a USB
// adapter.
constexpr auto slowOperation = 5ms;
constexpr auto stillSlow = 500us;

}  // namespace

HeldWindow::HeldWindow(QWidget* window) : QObject(window), window_(window), order_([this] { workOver(); }) {}

HeldWindow::~HeldWindow()
{
    if (busyPointer_)
        QApplication::restoreOverrideCursor();
}

// The window thread waits for an operation on the bus thread, and meanwhile
// has its turns as between two operations.
void HeldWindow::runOnBusThread(const std::function<void()>& operation)
{
    beginWork();
    if (!busThread_)
        busThread_ = std::make_unique<BusThread>();
    busThread_->start(operation);
    while (!busThread_->doneBy(windowFree_ + turnInterval))
        lookWhenDue(Clock::now());
}

void HeldWindow::operationDone(Clock::time_point start)
{
    const Clock::time_point now = Clock::now();
    const Clock::duration took = now - start;
    slowPort_ = took >= slowOperation || (slowPort_ && took >= stillSlow);
    afterBusOperation(now);
}

void HeldWindow::afterBusOperation()
{
    afterBusOperation(Clock::now());
}

void HeldWindow::afterBusOperation(Clock::time_point now)
{
    if (!looking())
        return;
    if (!order_.working()) {
        beginWork();
        return;
    }
    lookWhenDue(now);
}

// The window's part of bus work: while the window shows, until the way out
// by exit() lets it go.
bool HeldWindow::looking() const
{
    return !letGo_ && window_->isVisible();
}

void HeldWindow::beginWork()
{
    if (order_.working())
        return;
    order_.beginWork();
    workStart_ = windowFree_ = Clock::now();
}

void HeldWindow::lookWhenDue(Clock::time_point now)
{
    if (now - windowFree_ < turnInterval)
        return;
    if (!busyPointer_ && now - workStart_ >= busyPointerAfter) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        busyPointer_ = true;
    }
    order_.letQtWork();
    windowFree_ = Clock::now();
}

void HeldWindow::workOver()
{
    if (busyPointer_) {
        QApplication::restoreOverrideCursor();
        busyPointer_ = false;
    }
}

void HeldWindow::quitRequested()
{
    order_.quitRequested();
}

// The operation the bus thread was given may not have begun yet: it must
// end before the way out's own transaction begins, or its bytes would go
// out in the middle of that transaction.
bool HeldWindow::letGo()
{
    letGo_ = true;
    if (busThread_)
        busThread_->waitDone();
    return order_.working();
}
