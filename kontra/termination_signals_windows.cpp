#include "termination_signals.h"

#include <windows.h>

#include <cstdlib>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QWinEventNotifier>

namespace {

// Linux's numbers, which the exit codes are made of.
constexpr LONG hangUp = 1;
constexpr LONG interrupt = 2;

HANDLE arrivedEvent = nullptr;
volatile LONG arrivedSignal = 0;  // the first to arrive

void note(LONG signal)
{
    InterlockedCompareExchange(&arrivedSignal, signal, 0);
    SetEvent(arrivedEvent);
}

// Called on a thread of the system's.  Ctrl-C and Ctrl-Break end only the
// handler's part; for the console closing Windows ends the process once the
// handler returns, so it never returns: the way out ends the process first.
BOOL WINAPI onConsoleEvent(DWORD event)
{
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        note(interrupt);
        return TRUE;
    }
    note(hangUp);
    Sleep(INFINITE);
    return TRUE;
}

}  // namespace

// A logoff or a shutdown reaches a program with windows as messages to its
// windows, not through the console: the session may end as soon as
// WM_ENDSESSION has been answered, so the answer waits until the way out
// has run (it runs as a signal's does, after the bus work under way).  Bus
// work under way holds the way out until it is over, and the message came
// inside it: after the wait the program ends by exit(), whose way out ends
// a held camera command after the operation under way.
struct TerminationSignals::Catching final : QAbstractNativeEventFilter {
    explicit Catching(TerminationSignals& owner) : owner(owner) {}

    bool nativeEventFilter(const QByteArray&, void* message, qintptr* result) override
    {
        const MSG& msg = *static_cast<const MSG*>(message);
        if (msg.message == WM_QUERYENDSESSION) {
            *result = TRUE;
            return true;
        }
        if (msg.message != WM_ENDSESSION || msg.wParam == FALSE)
            return false;
        note(hangUp);
        const QDeadlineTimer deadline(sessionEndWait);
        while (owner.caught_ == 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (owner.caught_ == 0)
            std::exit(128 + hangUp);
        *result = 0;
        return true;
    }

    // Well inside what Windows grants a program (some 5 s) before it offers
    // to end it, so that exit()'s way out has its time too.
    static constexpr int sessionEndWait = 2000;
    TerminationSignals& owner;
    QWinEventNotifier* notifier = nullptr;
};

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    arrivedSignal = 0;
    arrivedEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!arrivedEvent)
        return;
    catching_ = std::make_unique<Catching>(*this);
    catching_->notifier = new QWinEventNotifier(arrivedEvent, this);
    connect(catching_->notifier, &QWinEventNotifier::activated, this, &TerminationSignals::take);
    QCoreApplication::instance()->installNativeEventFilter(catching_.get());
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

TerminationSignals::~TerminationSignals()
{
    if (!catching_)
        return;
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    QCoreApplication::instance()->removeNativeEventFilter(catching_.get());
    delete catching_->notifier;
    CloseHandle(arrivedEvent);
    arrivedEvent = nullptr;
}

int TerminationSignals::caught() const
{
    return caught_;
}

// The event is reset by the wait that saw it; the program ends at the
// first arrival, so a later one is told no more.
void TerminationSignals::take()
{
    if (caught_ != 0)
        return;
    caught_ = static_cast<int>(arrivedSignal);
    emit arrived();
}

void endBySignal(int signal)
{
    ExitProcess(static_cast<UINT>(128 + signal));
}
