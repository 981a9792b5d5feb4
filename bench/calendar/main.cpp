// Calendar store benchmark: 5,000 items, of which 200 weekly series over ten years.
// Goals: first index under 400 ms, a month read under 20 ms warm, under 30 MB more memory,
// a changed file parsed again alone, and a month read beside an invitation of 3,000 hostile
// rules under 3 s. Prints each measure and exits 1 when one misses.
#include "../BenchSupport.h"
#include "platform/VdirCalendarStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cstdio>

using namespace tindral;

namespace {

void write(const QString& path, const QString& body)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Bench//EN\r\n%1END:VCALENDAR\r\n").arg(body).toUtf8());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString cal = dir.path() + QStringLiteral("/calendars/bench");
    QDir().mkpath(cal);
    const QDate first(2020, 1, 1);
    for (int i = 0; i < 5000; ++i) {
        const QDate day = first.addDays((i * 7919) % 3650);
        const QString start = day.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('T') +
                              QStringLiteral("%1").arg(8 + i % 10, 2, 10, QLatin1Char('0'));
        QString body = QStringLiteral("BEGIN:VEVENT\r\nUID:item-") + QString::number(i) + QStringLiteral("\r\nSUMMARY:Item ") +
                       QString::number(i) + QStringLiteral("\r\nDTSTART:") + start + QStringLiteral("0000\r\nDTEND:") + start +
                       QStringLiteral("3000\r\n");
        if (i < 200)
            body += QStringLiteral("RRULE:FREQ=WEEKLY;UNTIL=20300101T000000Z\r\n");
        body += QStringLiteral("END:VEVENT\r\n");
        write(cal + QStringLiteral("/item-%1.ics").arg(i), body);
    }

    const long before = bench::rssKiB();
    VdirCalendarStore store(dir.path() + QStringLiteral("/calendars"));
    QElapsedTimer t;
    t.start();
    store.calendars();
    const double indexMs = t.nsecsElapsed() / 1e6;

    const QDateTime monthStart(QDate(2025, 3, 1), QTime(0, 0)), monthEnd(QDate(2025, 4, 1), QTime(0, 0));
    store.events(monthStart, monthEnd, {QStringLiteral("bench")});
    t.restart();
    const int count = store.events(monthStart, monthEnd, {QStringLiteral("bench")}).size();
    const double monthMs = t.nsecsElapsed() / 1e6;
    const long grownMiB = (bench::rssKiB() - before) / 1024;

    const int parsed = store.parseCount();
    // Changed as calendar tools change files: written aside, then renamed over the old one.
    QSaveFile changed(cal + QStringLiteral("/item-4000.ics"));
    changed.open(QIODevice::WriteOnly);
    changed.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:item-4000\r\nSUMMARY:Changed\r\n"
                  "DTSTART:20250310T100000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    changed.commit();
    // Wait for the watcher's notice of the change (and the quiet time after it).
    bool noticed = false;
    QObject::connect(&store, &CalendarStore::changed, [&noticed] { noticed = true; });
    for (int i = 0; i < 200 && !noticed; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    store.events(monthStart, monthEnd, {QStringLiteral("bench")});
    const int reparsed = store.parseCount() - parsed;

    // An invitation of 3,000 rules that never match or match every second: a month read
    // answers within the store's time allowances, with the invitation's plain event.
    const QString inbox = dir.path() + QStringLiteral("/calendars/inbox");
    QDir().mkpath(inbox);
    const QStringList hostile{QStringLiteral("FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30"), QStringLiteral("FREQ=SECONDLY"),
                              QStringLiteral("FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30"),
                              QStringLiteral("FREQ=MONTHLY;BYSETPOS=40;BYDAY=MO")};
    QString invitation = QStringLiteral("BEGIN:VEVENT\r\nUID:plain\r\nSUMMARY:Plain\r\nDTSTART:20250310T100000Z\r\nEND:VEVENT\r\n");
    for (int i = 0; i < 3000; ++i)
        invitation += QStringLiteral("BEGIN:VEVENT\r\nUID:hostile-%1\r\nSUMMARY:x\r\nDTSTART:20250101T090000Z\r\nRRULE:%2\r\nEND:VEVENT\r\n")
                          .arg(i)
                          .arg(hostile[i % hostile.size()]);
    write(inbox + QStringLiteral("/invitation.ics"), invitation);
    noticed = false;
    for (int i = 0; i < 200 && !noticed; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const long beforeHostile = bench::rssKiB();
    t.restart();
    store.events(monthStart, monthEnd, {QStringLiteral("inbox")});
    const double hostileFirstMs = t.nsecsElapsed() / 1e6;
    t.restart();
    const QList<StoredItem> hostileMonth = store.events(monthStart, monthEnd, {QStringLiteral("inbox")});
    const double hostileMs = t.nsecsElapsed() / 1e6;
    const long hostileGrownMiB = (bench::rssKiB() - beforeHostile) / 1024;

    bool ok = true;
    auto report = [&ok](const char* what, double value, double limit, const char* unit) {
        const bool pass = value < limit;
        ok = ok && pass;
        std::printf("%s %-28s %10.1f %s (goal < %.0f)\n", pass ? "✅" : "❌", what, value, unit, limit);
    };
    report("first index", indexMs, 400, "ms");
    report("month read, warm", monthMs, 20, "ms");
    report("memory grown", double(grownMiB), 30, "MiB");
    report("files parsed after one change", double(reparsed), 2, "files");
    ok = ok && reparsed == 1;
    report("hostile invitation, first", hostileFirstMs, 3000, "ms");
    report("hostile invitation, warm", hostileMs, 3000, "ms");
    report("memory grown by it", double(hostileGrownMiB), 30, "MiB");
    ok = ok && hostileMonth.size() == 1;
    std::printf("   (%d occurrences in the month)\n", count);
    return ok ? 0 : 1;
}
