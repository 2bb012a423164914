#include "posted_events.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <cstring>
#include <private/qobject_p.h>
#include <private/qthread_p.h>

// Qt's own list of the thread's posted events: the part from startOffset
// on is still to be sent, and an entry whose event is null is skipped.  The
// receiver counts its posted events, as postEvent() and sendPostedEvents()
// keep it.  That list is Qt's inner working, laid out as in the Qt the
// program was built with: under another Qt nothing is taken.
std::vector<TakenEvent> takePostedEvents(const std::function<bool(const QObject&, const QEvent&)>& take)
{
    std::vector<TakenEvent> taken;
    static const bool builtWithThisQt = std::strcmp(qVersion(), QT_VERSION_STR) == 0;
    if (!builtWithThisQt)
        return taken;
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
