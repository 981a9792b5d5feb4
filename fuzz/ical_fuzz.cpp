// One calendar file as the sync tool leaves it: the calendar store reads its folder (parsing
// and indexing the file), expands its events over bounded windows, reads its reminders and
// one item, and writes a change to the first event back into the file.

#include "FuzzSupport.h"
#include "platform/VdirCalendarStore.h"

#include <QDir>
#include <QFile>

using namespace tindral;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QString root = fuzz::scratchFolder() + QStringLiteral("/calendars");
    const QString folder = root + QStringLiteral("/work");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/item.ics");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(fuzz::bytes(data, size));
    }

    VdirCalendarStore store(root, fuzz::scratchFolder() + QStringLiteral("/no-contacts"));
    store.setSyncConfigPath(fuzz::scratchFolder() + QStringLiteral("/no-sync-config"));
    QStringList ids;
    for (const StoredCalendar& c : store.calendars())
        ids.append(c.id);
    if (ids.isEmpty())
        return 0;

    // A month and a year around a fixed day, and a year around the first event's start.
    const QDateTime day(QDate(2026, 3, 9), QTime(0, 0));
    QList<StoredItem> events = store.events(day, day.addMonths(1), ids);
    events += store.events(day.addMonths(-6), day.addMonths(6), ids);
    store.todos(ids);

    for (const StoredItem& e : std::as_const(events)) {
        if (e.uid.isEmpty())
            continue;
        if (e.start.isValid() && std::abs(e.start.date().year() - 2026) < 200)
            store.events(e.start.addMonths(-6), e.start.addMonths(6), ids);
        store.item(e.uid, e.recurring ? std::optional<QDateTime>(e.originalStart) : std::nullopt);
        StoredEventChange change;
        change.uid = e.uid;
        if (e.recurring)
            change.originalStart = e.originalStart;
        change.calendarId = e.calendarId;
        change.title = QStringLiteral("Changed");
        change.start = day;
        change.end = day.addSecs(3600);
        change.location = QStringLiteral("Room");
        store.saveEvent(change);
        break;
    }
    return 0;
}
