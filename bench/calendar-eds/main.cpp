// Calendar database store benchmark: 20 local sources holding 5,000 items, of which 200
// weekly series over ten years. Goals: a month read over every source under 150 ms warm, and
// no wake-ups of the process while nothing changes. Prints each measure and exits 1 when one
// misses. Needs a calendar database on the session bus (run.sh starts one of its own).

// GLib's headers name struct members "signals": read them before Qt's keyword macros.
#pragma push_macro("signals")
#undef signals
#include <libecal/libecal.h>
#pragma pop_macro("signals")

#include "platform/EdsCalendarStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <cstdio>

using namespace tindral;

namespace {

constexpr int kSources = 20;
constexpr int kItems = 5000;

// Context switches of every thread of the process: each wake-up of a sleeping thread is one.
long wakeUps()
{
    long total = 0;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(QStringLiteral("/proc/self/task/%1/status").arg(task));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:"))
                total += line.mid(24).trimmed().toLong();
    }
    return total;
}

// Fills the database as another program would: 20 local calendars, 250 items each.
QStringList fill(ESourceRegistry* registry)
{
    QStringList ids;
    const QDate first(2020, 1, 1);
    int n = 0;
    for (int s = 0; s < kSources; ++s) {
        GError* error = nullptr;
        ESource* scratch = e_source_new(nullptr, nullptr, &error);
        e_source_set_display_name(scratch, QStringLiteral("Bench %1").arg(s).toUtf8().constData());
        e_source_set_parent(scratch, "local-stub");
        e_source_backend_set_backend_name(E_SOURCE_BACKEND(e_source_get_extension(scratch, E_SOURCE_EXTENSION_CALENDAR)), "local");
        const QByteArray uid = e_source_get_uid(scratch);
        GList* list = g_list_append(nullptr, scratch);
        e_source_registry_create_sources_sync(registry, list, nullptr, &error);
        g_list_free(list);
        g_object_unref(scratch);
        ESource* source = nullptr;
        for (int i = 0; i < 1000 && !(source = e_source_registry_ref_source(registry, uid.constData())); ++i)
            g_main_context_iteration(nullptr, TRUE);
        EClient* client = nullptr;
        // The factory learns of a new source a moment after the registry.
        for (int i = 0; i < 500 && !client; ++i) {
            if (i)
                QThread::msleep(10);
            g_clear_error(&error);
            client = e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, guint32(-1), nullptr, &error);
        }
        g_object_unref(source);
        if (!client) {
            std::fprintf(stderr, "cannot open a source: %s\n", error ? error->message : "?");
            return {};
        }
        GSList* comps = nullptr;
        for (int i = 0; i < kItems / kSources; ++i, ++n) {
            const QDate day = first.addDays((n * 7919) % 3650);
            const QString start = day.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('T') +
                                  QStringLiteral("%1").arg(8 + n % 10, 2, 10, QLatin1Char('0'));
            QString text = QStringLiteral("BEGIN:VEVENT\r\nUID:item-%1\r\nSUMMARY:Item %1\r\nDTSTART:%2")
                               .arg(n)
                               .arg(start + QStringLiteral("0000\r\nDTEND:") + start + QStringLiteral("3000\r\n"));
            if (n % (kItems / 200) == 0)
                text += QStringLiteral("RRULE:FREQ=WEEKLY;UNTIL=20300101T000000Z\r\n");
            text += QStringLiteral("END:VEVENT\r\n");
            comps = g_slist_prepend(comps, i_cal_component_new_from_string(text.toUtf8().constData()));
        }
        if (!e_cal_client_create_objects_sync(E_CAL_CLIENT(client), comps, E_CAL_OPERATION_FLAG_NONE, nullptr, nullptr, &error)) {
            std::fprintf(stderr, "cannot fill a source: %s\n", error ? error->message : "?");
            return {};
        }
        g_slist_free_full(comps, g_object_unref);
        g_object_unref(client);
        ids.append(QString::fromUtf8(uid));
    }
    return ids;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    GError* error = nullptr;
    ESourceRegistry* registry = e_source_registry_new_sync(nullptr, &error);
    if (!registry) {
        std::fprintf(stderr, "no calendar database on the session bus: %s\n", error ? error->message : "?");
        return 2;
    }
    const QStringList ids = fill(registry);
    if (ids.size() != kSources)
        return 2;

    QElapsedTimer t;
    t.start();
    EdsCalendarStore store;
    if (store.requestAccess() != CalendarAccess::fullAccess) {
        std::fprintf(stderr, "no access: %s\n", qPrintable(store.diagnostic()));
        return 2;
    }
    const double loadMs = t.nsecsElapsed() / 1e6;

    const QDateTime monthStart(QDate(2025, 3, 1), QTime(0, 0)), monthEnd(QDate(2025, 4, 1), QTime(0, 0));
    store.events(monthStart, monthEnd, ids);
    t.restart();
    const int count = store.events(monthStart, monthEnd, ids).size();
    const double monthMs = t.nsecsElapsed() / 1e6;

    // Let the first notices settle, then count wake-ups over ten quiet seconds; the one timer
    // that ends the wait is the bench's own.
    QTimer::singleShot(2000, &app, &QCoreApplication::quit);
    app.exec();
    const long before = wakeUps();
    QTimer::singleShot(10000, &app, &QCoreApplication::quit);
    app.exec();
    const long woken = wakeUps() - before - 1;

    bool ok = true;
    auto report = [&ok](const char* what, double value, double limit, const char* unit) {
        const bool pass = value < limit;
        ok = ok && pass;
        std::printf("%s %-28s %10.1f %s (goal < %.0f)\n", pass ? "✅" : "❌", what, value, unit, limit);
    };
    report("month read, warm", monthMs, 150, "ms");
    report("wake-ups in 10 s, idle", double(std::max(0L, woken)), 1, "");
    std::printf("   (first read of %d sources, %d items: %.0f ms; %d occurrences in the month)\n", kSources, kItems, loadMs,
                count);
    g_object_unref(registry);
    return ok ? 0 : 1;
}
