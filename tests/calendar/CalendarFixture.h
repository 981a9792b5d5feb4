/*
 * Writes calendars to a temporary folder as plain files and opens a store over them. Tests lay out
 * a calendar first, since writing an item does not create its folder, then call open(), which puts
 * a fake wrapped around the folder store in place as the shared one. Teardown undoes this from the
 * outside in.
 */
#pragma once

#include "TestSupport.h"
#include "platform/VdirCalendarStore.h"
#include "support/FakeCalendarStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tindral::test {

inline QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

inline QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    // With no zone given, Qt reads the date and time in the system's local zone.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// iCalendar text of one file: the lines given between BEGIN/END:VCALENDAR, CRLF-ended.
inline QByteArray ics(const QStringList& lines)
{
    QStringList all{QStringLiteral("BEGIN:VCALENDAR"), QStringLiteral("VERSION:2.0"), QStringLiteral("PRODID:-//Test//EN")};
    all += lines;
    all << QStringLiteral("END:VCALENDAR");
    // join() puts CRLF only between lines, so the last needs its own: two lines given make six,
    // each ended.
    return (all.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

// A calendars folder in a temporary home, a store over it, and the shared settings and clock.
class CalendarFixture : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        root = dir.path() + QStringLiteral("/calendars");
        // Only the path is set here; the folder is not created.
        contacts = dir.path() + QStringLiteral("/contacts");
        QDir().mkpath(root);
    }
    void TearDown() override
    {
        // Background work ends while the stores still exist; then the shared pointer is cleared
        // before its target goes, and the fake goes before the store it points to.
        waitForBackgroundWork();
        CalendarStore::setShared(nullptr);
        fake.reset();
        vdir.reset();
        ShellFixture::TearDown();
    }

    // A calendar folder with its name and colour (and "components" when given).
    void makeCalendar(const QString& id, const QString& title, const QString& components = {})
    {
        const QString path = root + QLatin1Char('/') + id;
        QDir().mkpath(path);
        writeFile(path + QStringLiteral("/displayname"), title.toUtf8());
        writeFile(path + QStringLiteral("/color"), "#ff3b30");
        if (!components.isEmpty())
            writeFile(path + QStringLiteral("/components"), components.toUtf8());
    }
    void writeItem(const QString& calendarId, const QString& name, const QStringList& lines)
    {
        writeFile(root + QLatin1Char('/') + calendarId + QLatin1Char('/') + name, ics(lines));
    }
    static void writeFile(const QString& path, const QByteArray& data)
    {
        QFile f(path);
        // A failed ASSERT returns from this function only; the caller carries on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    QByteArray readItem(const QString& calendarId, const QString& name) const
    {
        QFile f(root + QLatin1Char('/') + calendarId + QLatin1Char('/') + name);
        // A missing file and an empty one both read as empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    VdirCalendarStore& open()
    {
        vdir = std::make_unique<VdirCalendarStore>(root, contacts);
        fake = std::make_unique<FakeCalendarStore>(vdir.get());
        CalendarStore::setShared(fake.get());
        return *vdir;
    }

    QTemporaryDir dir;
    QString root;
    QString contacts;
    std::unique_ptr<VdirCalendarStore> vdir;
    std::unique_ptr<FakeCalendarStore> fake;
};

} // namespace tindral::test
