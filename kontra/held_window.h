#pragma once
#include <QObject>
#include <chrono>
#include <functional>
#include <memory>

#include "event_order.h"

class BusThread;
class QWidget;

// The window while a handler drives the bus.  Bus transactions busy-wait
// inside the handler, and on a slow port (a USB adapter: about 1 ms a line
// access) a handler's bus work lasts seconds.  So, once the window has gone
// a few milliseconds without the event loop, Qt does its own work and the
// window system's (event_order.h): it paints what was uncovered or changed,
// answers the window manager's ping and, once the work has lasted some tens
// of milliseconds, shows a busy pointer.  It does so between two bus
// operations and, on a slow port, during one: each operation then runs on a
// thread of its own while the window thread waits for it, for one can last
// long (a byte read on an adapter with a cached status: some 50 ms; the
// library's new measurement of the adapter, in whichever operation comes
// first: up to seconds).  Whatever could run a handler meanwhile waits for
// the handler, in the one order.
class HeldWindow : public QObject {
public:
    using Clock = std::chrono::steady_clock;

    explicit HeldWindow(QWidget* window);
    ~HeldWindow() override;

    // Runs one bus operation that moves or reads the port's lines.
    template <typename Run>
    void busOperation(Run&& run)
    {
        const Clock::time_point start = Clock::now();
        if (slowPort_ && looking())
            runOnBusThread(std::function<void()>(std::ref(run)));
        else
            run();
        operationDone(start);
    }
    // Called after any other call into the bus library.
    void afterBusOperation();
    // A port newly chosen counts as slow until an operation on it is quick:
    // its first operation may be the library's measurement of an adapter.
    void portChosen() { slowPort_ = true; }
    // From the way out: what is queued, or comes later, runs no input.
    void quitRequested();
    // For the way out by exit(), when the window can no longer be drawn: the
    // bus work that remains runs without the window's part.  True when the
    // exit() came during bus work, which it cut short.
    bool letGo();

private:
    bool looking() const;
    void runOnBusThread(const std::function<void()>& operation);
    void operationDone(Clock::time_point start);
    void afterBusOperation(Clock::time_point now);
    void beginWork();
    void lookWhenDue(Clock::time_point now);
    void workOver();

    QWidget* window_;
    EventOrder order_;
    bool busyPointer_ = false;
    bool letGo_ = false;
    bool slowPort_ = true;  // the last operations took milliseconds, or none was made yet
    std::unique_ptr<BusThread> busThread_;
    Clock::time_point workStart_;
    Clock::time_point windowFree_;  // when the window last had its turn
};
