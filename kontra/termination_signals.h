#pragma once
#include <QObject>
#include <array>
#include <csignal>

class QSocketNotifier;

// The termination signals (TERM, INT, HUP, QUIT), caught for the event loop.
// Their handler only writes the signal's number into a pipe; arrived() is
// raised from the event loop, between handlers and never inside one, so a
// bus transaction under way always finishes first.  One instance at a time;
// it puts back the signals' former actions when it goes.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // The first signal that arrived, 0 before any.
    int caught() const;

signals:
    void arrived();

private:
    void readPipe();

    QSocketNotifier* notifier_ = nullptr;
    std::array<struct sigaction, 4> former_{};
    int caught_ = 0;
};

// Ends the process by the signal with its default action, so that the parent
// sees how the program ended (143 for TERM in a shell, a core for QUIT where
// cores are allowed).
[[noreturn]] void endBySignal(int signal);
