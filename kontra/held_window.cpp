#include "held_window.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "widgets/press_button.h"

namespace {

using namespace std::chrono_literals;

// The longest the window goes without painting, beside one bus operation.
constexpr auto paintInterval = 10ms;
constexpr auto busyPointerAfter = 30ms;

// The window system's events that can run a handler and that its own queue
// does not hold: focus and activation (a held camera button lets go when its
// window loses them), a close request, the termination signal's notifier.
bool runsAHandler(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::FocusAboutToChange:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::ActivationChange:
    case QEvent::Close:
    case QEvent::SockAct:
        return true;
    default:
        return event.type() == PressButton::releaseRequest;
    }
}

}  // namespace

HeldWindow::HeldWindow(QWidget* window) : QObject(window), window_(window), loopRuns_(new QTimer(this))
{
    loopRuns_->setSingleShot(true);
    loopRuns_->setInterval(0);
    connect(loopRuns_, &QTimer::timeout, this, &HeldWindow::workDone);
}

HeldWindow::~HeldWindow()
{
    if (busyPointer_)
        QApplication::restoreOverrideCursor();
}

void HeldWindow::afterBusOperation()
{
    if (letGo_ || !window_->isVisible())
        return;
    const Clock::time_point now = Clock::now();
    if (!working_) {
        working_ = true;
        workStart_ = windowFree_ = now;
        loopRuns_->start();  // timers never fire while the window is held
        return;
    }
    if (now - windowFree_ < paintInterval)
        return;
    if (!busyPointer_ && now - workStart_ >= busyPointerAfter) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        busyPointer_ = true;
    }
    paintAndAnswer();
    windowFree_ = Clock::now();
}

bool HeldWindow::letGo()
{
    letGo_ = true;
    return working_;
}

// Input and close requests stay in the window system's queue, timers in
// theirs; the rest that could run a handler is held by the filter.
void HeldWindow::paintAndAnswer()
{
    qApp->installEventFilter(this);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers
                                    | QEventLoop::X11ExcludeTimers);
    qApp->removeEventFilter(this);
}

bool HeldWindow::eventFilter(QObject* receiver, QEvent* event)
{
    if (!runsAHandler(*event))
        return false;
    // A notifier whose socket stays readable is activated again at each
    // look; its handler reads what is there, once.
    const auto sameActivation = [&](const Held& h) {
        return h.receiver == receiver && h.event->type() == QEvent::SockAct;
    };
    if (event->type() == QEvent::SockAct && std::any_of(held_.begin(), held_.end(), sameActivation))
        return true;
    held_.push_back({receiver, std::unique_ptr<QEvent>(event->clone())});
    return true;
}

// Each held event runs its handler to the end before the next; one that
// drives the bus long holds what comes meanwhile for after it.
void HeldWindow::workDone()
{
    working_ = false;
    if (busyPointer_) {
        QApplication::restoreOverrideCursor();
        busyPointer_ = false;
    }
    std::vector<Held> held;
    held.swap(held_);
    for (Held& h : held)
        if (h.receiver)
            QCoreApplication::sendEvent(h.receiver, h.event.get());
}
