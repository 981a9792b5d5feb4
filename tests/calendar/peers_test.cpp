// Tindral's calendar folders against the command-line calendar and task tools that read and
// write the same layout, run by argv in a private home.
#include "CalendarFixture.h"
#include "calendar/CalendarService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTimeZone>

namespace tindral::test {
namespace {

class CalendarPeersTest : public CalendarFixture {
protected:
    void SetUp() override
    {
        CalendarFixture::SetUp();
        khal = QStandardPaths::findExecutable(QStringLiteral("khal"));
        todoman = QStandardPaths::findExecutable(QStringLiteral("todoman"));
        if (todoman.isEmpty())
            todoman = QStandardPaths::findExecutable(QStringLiteral("todo"));
        // GTEST_SKIP returns from SetUp and keeps the test body from running, so nothing after
        // this has to cope with an empty program path.
        if (khal.isEmpty() || todoman.isEmpty())
            GTEST_SKIP() << "khal and todoman are not installed (tools/debian-packages.txt)";
        makeCalendar(QStringLiteral("work"), QStringLiteral("Work"), QStringLiteral("VEVENT"));
        makeCalendar(QStringLiteral("tasks"), QStringLiteral("Tasks"), QStringLiteral("VTODO"));
        const QString config = dir.path() + QStringLiteral("/config");
        QDir().mkpath(config + QStringLiteral("/khal"));
        QDir().mkpath(config + QStringLiteral("/todoman"));
        QDir().mkpath(dir.path() + QStringLiteral("/data"));
        // The same zone goes into khal's config and into TZ in run(), so the zoneless 10:00 of the
        // weekly series means one hour on both sides. An empty system id becomes UTC rather than a
        // blank setting.
        zone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
        if (zone.isEmpty())
            zone = QStringLiteral("UTC");
        // arg() replaces only a % followed by a number, so %1 and %2 are filled in while %H and %Y
        // reach khal as written. The fixed formats matter because the first test compares whole
        // lines of text.
        writeFile(config + QStringLiteral("/khal/config"),
                  QStringLiteral("[calendars]\n[[work]]\npath = %1/work\ntype = calendar\n"
                                 "[locale]\ntimeformat = %H:%M\ndateformat = %Y-%m-%d\nlongdateformat = %Y-%m-%d\n"
                                 "datetimeformat = %Y-%m-%d %H:%M\nlongdatetimeformat = %Y-%m-%d %H:%M\n"
                                 "local_timezone = %2\ndefault_timezone = %2\n[default]\ndefault_calendar = work\n")
                      .arg(root, zone)
                      .toUtf8());
        // The trailing * makes each folder under the root a task list. The formats let the tool
        // read the due text "2024-01-05 15:30" in the last test.
        writeFile(config + QStringLiteral("/todoman/config.py"),
                  QStringLiteral("path = \"%1/*\"\ndate_format = \"%Y-%m-%d\"\ntime_format = \"%H:%M\"\n").arg(root).toUtf8());
        open();
    }

    // Failures are recorded without ending the test: a run that does not finish gives an empty
    // string, while a non-zero exit code still gives whatever was printed.
    QString run(const QString& program, const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.path() + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.path() + QStringLiteral("/cache"));
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("TZ"), zone);
        p.setProcessEnvironment(env);
        p.start(program, args);
        // False also covers a program that could not start. One still running after 60 seconds is
        // killed when p is destroyed on return.
        if (!p.waitForFinished(60000)) {
            ADD_FAILURE() << "did not finish: " << program.toStdString();
            return {};
        }
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        if (p.exitCode() != 0)
            ADD_FAILURE() << program.toStdString() << " " << args.join(' ').toStdString() << ": "
                          << p.readAllStandardError().toStdString();
        return out;
    }
    QString khalList(const QString& from, const QString& span)
    {
        return run(khal, {QStringLiteral("list"), QStringLiteral("--format"), QStringLiteral("{start} {end} {title}"),
                          QStringLiteral("--day-format"), QString(), from, span});
    }
    // ANY brings in finished tasks too. Output that is not a JSON array parses to an empty array,
    // so byTitle() then returns an empty object and the caller's isEmpty() check stops the test.
    QJsonArray todos()
    {
        return QJsonDocument::fromJson(run(todoman, {QStringLiteral("--porcelain"), QStringLiteral("list"),
                                                     QStringLiteral("--status"), QStringLiteral("ANY")})
                                           .toUtf8())
            .array();
    }
    static QJsonObject byTitle(const QJsonArray& list, const QString& title)
    {
        for (const QJsonValue& v : list)
            if (v.toObject().value(QStringLiteral("summary")).toString() == title)
                return v.toObject();
        return {};
    }

    CalendarService service;
    QString khal, todoman, zone;
};

TEST_F(CalendarPeersTest, WhatTindralWritesReadsRightInTheCalendarTool)
{
    // An ASSERT inside the lambda returns from the lambda alone, so the test goes on after a
    // failed save. saveEvent() gives an empty value on success, hence ASSERT_FALSE.
    auto save = [this](const QString& title, QDateTime start, QDateTime end, bool allDay) {
        EventSave s;
        s.title = title;
        s.start = start;
        s.end = end;
        s.isAllDay = allDay;
        s.calendarID = QStringLiteral("work");
        ASSERT_FALSE(service.saveEvent(s));
    };
    save(QStringLiteral("Dentist"), local(2024, 1, 3, 9, 30), local(2024, 1, 3, 10, 15), false);
    save(QStringLiteral("Offsite"), local(2024, 1, 8), local(2024, 1, 10), true);
    // A weekly series from outside, then one Tuesday deleted and one moved by Tindral.
    writeItem(QStringLiteral("work"), QStringLiteral("weekly.ics"),
              {"BEGIN:VEVENT", "UID:weekly", "SUMMARY:Standup", "DTSTART:20240102T100000", "DTEND:20240102T103000",
               "RRULE:FREQ=WEEKLY;COUNT=4", "END:VEVENT"});
    // The Tuesdays are 2, 9, 16 and 23 January and share one id, so originalStart is what tells
    // them apart: index 1 is the 9th, index 2 the 16th.
    QList<EventModel> series;
    for (const EventModel& e : service.events(local(2024, 1, 1), local(2024, 2, 1), {QStringLiteral("work")}))
        if (e.id == QLatin1String("weekly"))
            series.append(e);
    ASSERT_EQ(series.size(), 4);
    ASSERT_FALSE(service.deleteEvent(series[1].id, series[1].originalStart));
    // Two hours later, so 10:00 to 10:30 on the 16th becomes 12:00 to 12:30.
    EventSave move{series[2].id, series[2].originalStart, QStringLiteral("Standup moved"), series[2].start.addSecs(7200),
                   series[2].end.addSecs(7200), false, QString(), QString(), QStringLiteral("work")};
    ASSERT_FALSE(service.saveEvent(move));

    const QString out = khalList(QStringLiteral("2024-01-01"), QStringLiteral("31d"));
    EXPECT_TRUE(out.contains(QStringLiteral("2024-01-03 09:30 2024-01-03 10:15 Dentist"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("2024-01-08 2024-01-10 Offsite"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("2024-01-02 10:00 2024-01-02 10:30 Standup"))) << out.toStdString();
    // Matched without a title, so anything left at the deleted time fails the test, whatever it is
    // called.
    EXPECT_FALSE(out.contains(QStringLiteral("2024-01-09 10:00"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("2024-01-16 12:00 2024-01-16 12:30 Standup moved"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("2024-01-23 10:00 2024-01-23 10:30 Standup"))) << out.toStdString();
}

TEST_F(CalendarPeersTest, WhatTheCalendarToolWritesReadsRightInTindral)
{
    // Nothing reopens the store after this, so the service has to pick up a file that another
    // program added.
    run(khal, {QStringLiteral("new"), QStringLiteral("-a"), QStringLiteral("work"), QStringLiteral("2024-01-05"),
               QStringLiteral("14:00"), QStringLiteral("15:30"), QStringLiteral("Review")});
    const QList<EventModel> items = service.events(local(2024, 1, 5), local(2024, 1, 6), {QStringLiteral("work")});
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].title, QStringLiteral("Review"));
    EXPECT_EQ(items[0].start, local(2024, 1, 5, 14));
    EXPECT_EQ(items[0].end, local(2024, 1, 5, 15, 30));
}

TEST_F(CalendarPeersTest, TasksGoBothWays)
{
    const auto list = service.ensureReminderList(QStringLiteral("Duviv Tasks"), std::nullopt);
    ASSERT_TRUE(list.ok());
    ASSERT_TRUE(service.saveTask(TaskSave{{}, QStringLiteral("Water plants"), local(2024, 1, 5), {}, {}, *list.value}).ok());
    QJsonObject mine = byTitle(todos(), QStringLiteral("Water plants"));
    ASSERT_FALSE(mine.isEmpty());
    EXPECT_EQ(mine.value(QStringLiteral("list")).toString(), QStringLiteral("Duviv Tasks"));

    run(todoman, {QStringLiteral("new"), QStringLiteral("-l"), QStringLiteral("Duviv Tasks"), QStringLiteral("--due"),
                  QStringLiteral("2024-01-05 15:30"), QStringLiteral("Report")});
    const QJsonObject report = byTitle(todos(), QStringLiteral("Report"));
    ASSERT_FALSE(report.isEmpty());
    QString reportId;
    // The id in the tool's JSON is its own number, which its done command takes below. The service
    // goes by UID, so that is looked up in the store by title.
    for (const StoredItem& t : fake->todos({*list.value}))
        if (t.title == QLatin1String("Report"))
            reportId = t.uid;
    ASSERT_FALSE(reportId.isEmpty());
    const StoredItem before = *fake->item(reportId);
    EXPECT_EQ(*before.due, local(2024, 1, 5, 15, 30));
    // A rename keeps the due time.
    ASSERT_TRUE(service.saveTask(TaskSave{reportId, QStringLiteral("Report v2"), before.due, {}, {}, {}}).ok());
    const QJsonObject renamed = byTitle(todos(), QStringLiteral("Report v2"));
    ASSERT_FALSE(renamed.isEmpty());
    // Compares the due moment, time of day included, as the tool reports it before and after the
    // rename.
    EXPECT_EQ(renamed.value(QStringLiteral("due")).toInteger(), report.value(QStringLiteral("due")).toInteger());

    run(todoman, {QStringLiteral("done"), QString::number(renamed.value(QStringLiteral("id")).toInteger())});
    EXPECT_TRUE(fake->item(reportId)->completed);
}

} // namespace
} // namespace tindral::test
