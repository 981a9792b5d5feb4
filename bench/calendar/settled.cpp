// The calendar store over a settled user's calendars (bench/fixtures/settled_user.py: 5,000
// events at scale 1 in three folders, TZID times, open-ended daily, weekly and monthly
// series, and the tasks list): what opening the calendar page or home asks of it. Prints the
// first index, then for the spans a page opening reads (the day, the coming week, the month
// grid's six weeks) the wall and processor time of a first read, of the same reads again (an
// opening after the first), of a day inside the grid (another day picked), of the reads once the
// kept spans and items were let go of (the panels stayed closed), and of reads by a
// store that keeps nothing (each span expanded anew), with the files expanded.
//   build/bin/tindral-calendar-settled-bench [scale, default 1]
#include "platform/VdirCalendarStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

using namespace tindral;

namespace {

double processorMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Span {
    const char* name;
    QDateTime from;
    QDateTime to;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString scale = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("1");
    QTemporaryDir dir;
    const QString script = QStringLiteral(TINDRAL_SOURCE_DIR "/bench/fixtures/settled_user.py");
    QProcess fixture;
    fixture.start(QStringLiteral("python3"), {script, QStringLiteral("--scale"), scale, QStringLiteral("--only"),
                                             QStringLiteral("calendars,tasks"), QStringLiteral("--data"),
                                             dir.path() + QStringLiteral("/data"), QStringLiteral("--config"),
                                             dir.path() + QStringLiteral("/config")});
    if (!fixture.waitForFinished(600000) || fixture.exitCode() != 0) {
        std::fprintf(stderr, "the fixture could not be written\n");
        return 1;
    }
    const QString root = dir.path() + QStringLiteral("/data/calendars");

    VdirCalendarStore store(root);
    QElapsedTimer wall;
    wall.start();
    double cpu = processorMs();
    QStringList ids;
    for (const StoredCalendar& c : store.calendars())
        if (!c.isReminderList)
            ids << c.id;
    std::printf("scale %s: index of %d files: %.0f ms (processor %.0f ms)\n", qPrintable(scale), store.parseCount(),
                wall.nsecsElapsed() / 1e6, processorMs() - cpu);

    const QDate today = QDate::currentDate();
    const QDateTime day(today, QTime(0, 0));
    const QDate gridStart = QDate(today.year(), today.month(), 1).addDays(-7);
    const QList<Span> opening{
        {"day", day, day.addDays(1)},
        {"coming week", day, day.addDays(7)},
        {"month grid", QDateTime(gridStart, QTime(0, 0)), QDateTime(gridStart.addDays(42), QTime(0, 0))},
    };
    auto readAll = [&](VdirCalendarStore& s, const char* what) {
        const int expandedBefore = s.expansionCount();
        QElapsedTimer t;
        t.start();
        const double c0 = processorMs();
        int items = 0;
        QStringList parts;
        for (const Span& span : opening) {
            QElapsedTimer one;
            one.start();
            const int n = s.events(span.from, span.to, ids).size();
            items += n;
            parts << QStringLiteral("%1 %2 items %3 ms").arg(QLatin1String(span.name)).arg(n).arg(one.nsecsElapsed() / 1e6, 0, 'f', 1);
        }
        std::printf("  %-34s %7.1f ms, processor %7.1f ms, %5d files expanded (%s)\n", what, t.nsecsElapsed() / 1e6,
                    processorMs() - c0, s.expansionCount() - expandedBefore, qPrintable(parts.join(QStringLiteral(", "))));
        return items;
    };
    readAll(store, "first opening:");
    readAll(store, "next opening:");
    {
        QElapsedTimer t;
        t.start();
        const double c0 = processorMs();
        const int before = store.expansionCount();
        const QDateTime other(today.addDays(3), QTime(0, 0));
        const int n = store.events(other, other.addDays(1), ids).size();
        std::printf("  %-34s %7.1f ms, processor %7.1f ms, %5d files expanded (%d items)\n", "another day of the grid:",
                    t.nsecsElapsed() / 1e6, processorMs() - c0, store.expansionCount() - before, n);
    }
    // An opening once the panels have stayed closed: the kept spans and the files' items were let
    // go of, what tells the files stays.
    std::printf("  kept before the release: %lld occurrences, %d files' events\n", qlonglong(store.keptOccurrences()),
                store.heldFiles());
    store.releaseKeptReads();
    {
        QElapsedTimer t;
        t.start();
        const double c0 = processorMs();
        const int parsed = store.parseCount();
        store.calendars();
        std::printf("  %-34s %7.1f ms, processor %7.1f ms, %5d files read\n", "calendars after the release:",
                    t.nsecsElapsed() / 1e6, processorMs() - c0, store.parseCount() - parsed);
    }
    const int parsedBefore = store.parseCount();
    readAll(store, "opening after the release:");
    std::printf("  %-34s %d files read again\n", "", store.parseCount() - parsedBefore);
    // Without kept spans: a store indexed alone, each read expanding anew.
    for (int i = 0; i < 2; ++i) {
        VdirCalendarStore fresh(root);
        fresh.calendars();
        readAll(fresh, i == 0 ? "uncached, each span expanded:" : "uncached, again:");
    }
    return 0;
}
