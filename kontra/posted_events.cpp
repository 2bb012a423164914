#include "posted_events.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <private/qobject_p.h>
#include <private/qthread_p.h>

// Qt's own list of the thread's posted events: the part from startOffset
// on is still to be sent, and an entry whose event is null is skipped.  The
// receiver counts its posted events, as postEvent() and sendPostedEvents()
// keep it.
std::vector<TakenEvent> takePostedEvents(const std::function<bool(const QObject&, const QEvent&)>& take)
{
    std::vector<TakenEvent> taken;
    QThreadData* data = QObjectPrivate::get(QCoreApplication::instance())->threadData.loadRelaxed();
    QMutexLocker lock(&data->postEventList.mutex);
    QPostEventList& posted = data->postEventList;
    for (qsizetype i = posted.startOffset; i < posted.size(); ++i) {
        QPostEvent& entry = posted[i];
        if (!entry.event || !take(*entry.receiver, *entry.event))
            continue;
        QObjectPrivate::get(entry.receiver)->postedEvents.deref();
        taken.push_back({entry.receiver, std::unique_ptr<QEvent>(entry.event)});
        entry.event = nullptr;
    }
    return taken;
}
