#pragma once
#include <QObject>
#include <QPointer>
#include <chrono>
#include <memory>
#include <vector>

class QTimer;
class QWidget;

// The window while a handler drives the bus.  Bus transactions busy-wait on
// the window thread, and on a slow port (a USB adapter: about 1 ms a line
// access) a handler's bus work lasts seconds.  So, between two bus
// operations, once the window has gone a few milliseconds without the event
// loop, it does the window system's work that runs no handler: it paints
// what was uncovered or changed, answers the window manager's ping and,
// once the work has lasted some tens of milliseconds, shows a busy pointer.
// Everything that could run a handler waits until the running handler has
// returned: input and close requests in the window system's own queue, timer
// ticks in the timers' (a due timer ticks once), and, held here, focus and
// activation changes, the termination signal's notifier and a camera
// button's release request, delivered in the order they came once the event
// loop runs again.
class HeldWindow : public QObject {
public:
    explicit HeldWindow(QWidget* window);
    ~HeldWindow() override;

    // Called after each bus operation.
    void afterBusOperation();
    // For the way out by exit(), when the window can no longer be drawn: the
    // bus work that remains runs without the window's part.  True when the
    // exit() came during bus work, which it cut short.
    bool letGo();

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    using Clock = std::chrono::steady_clock;

    void paintAndAnswer();
    void workDone();

    struct Held {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
    };

    QWidget* window_;
    QTimer* loopRuns_;       // fires once the event loop runs again: the handler has returned
    bool working_ = false;   // bus work since the event loop last ran
    bool busyPointer_ = false;
    bool letGo_ = false;
    Clock::time_point workStart_;
    Clock::time_point windowFree_;  // when the window last did its own work
    std::vector<Held> held_;
};
