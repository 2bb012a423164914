#pragma once
#include <QEvent>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

// An event taken out of Qt's hands, with the object it was meant for.
struct TakenEvent {
    QPointer<QObject> receiver;
    std::unique_ptr<QEvent> event;
};

// Takes the events posted to objects of this thread and not yet sent that
// take is true for out of Qt's list of posted events, in the order Qt would
// send them: Qt will not send them.  Qt has no public way to leave a posted
// event waiting while it sends the others, nor to copy a queued call.  Under
// a Qt other than the one the program was built with, takes nothing.
std::vector<TakenEvent> takePostedEvents(const std::function<bool(const QObject&, const QEvent&)>& take);
