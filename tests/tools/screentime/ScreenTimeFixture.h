#pragma once

#include "tools/screentime/ScreenTimeTracker.h"

#include "platform/ApplicationRegistry.h"
#include "platform/SessionEvents.h"
#include "support/FakeIdleTime.h"
#include "support/FakePasteboard.h"
#include "support/VirtualScheduler.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace tindral::test {

// Installed applications as the test says.
class FakeApplicationRegistry : public ApplicationRegistry {
public:
    QHash<QString, DesktopApplication> apps;
    QStringList launched;
    // Counts calls of application(), including those made through a window class. It is mutable
    // because the lookup is const.
    mutable int lookups = 0;
    std::optional<DesktopApplication> application(const QString& id) const override
    {
        ++lookups;
        if (auto it = apps.constFind(id); it != apps.constEnd())
            return it.value();
        return std::nullopt;
    }
    std::optional<QIcon> icon(const QString& id) const override
    {
        // A known id yields an engaged optional holding a null icon, so callers can tell it from
        // an unknown id, which yields nothing.
        return apps.contains(id) ? std::optional<QIcon>(QIcon()) : std::nullopt;
    }
    bool launch(const QString& id) override
    {
        if (!apps.contains(id))
            return false;
        // Refused launches are not recorded; the list holds successful ones in order.
        launched << id;
        return true;
    }
    bool isRunning(const QString&) const override { return false; }
    // Window classes and the entries they belong to.
    QHash<QString, QString> classes;
    std::optional<DesktopApplication> applicationForWindowClass(const QString& className) const override
    {
        const auto it = classes.constFind(className);
        // Needs two entries: the class in classes and its id in apps. If either is missing the
        // result is empty, and an unknown class does not raise lookups.
        return it == classes.constEnd() ? std::nullopt : application(it.value());
    }
    void add(const QString& id, const QString& name, const QStringList& categories = {})
    {
        // Adding an id again replaces the earlier entry.
        DesktopApplication app;
        app.id = id;
        app.name = name;
        app.path = QStringLiteral("/usr/share/applications/") + id + QStringLiteral(".desktop");
        app.exec = {id};
        app.categories = categories;
        apps.insert(id, app);
    }
};

// An idle time that grows from the last input the test sets, on the virtual wall clock.
class ClockIdleTime : public IdleTime {
public:
    QDateTime lastInput;
    int queries = 0;
    std::optional<double> secondsSinceLastInput() override
    {
        ++queries;
        // Reads the shared scheduler, so the virtual one must be installed for the result to
        // follow the test's clock. An input 1500 ms ago gives 1.5. While lastInput is unset,
        // msecsTo() returns 0 and the user seems active.
        return double(lastInput.msecsTo(Scheduler::shared().wallNow())) / 1000.0;
    }
};

inline FrontmostApp appNamed(const QString& id, const QString& name)
{
    FrontmostApp a;
    a.id = id;
    a.name = name;
    a.path = QStringLiteral("/usr/share/applications/") + id + QStringLiteral(".desktop");
    return a;
}

inline const QTimeZone& berlin()
{
    // Built on first use and kept until the program ends, so the reference stays valid.
    static const QTimeZone zone("Europe/Berlin");
    return zone;
}

// A settled user's 400 days of 40 applications, ending on `last`: a file of some megabytes,
// whose write takes a while.
inline QList<ScreenTimeDay> largeHistory(QDate last)
{
    QList<ScreenTimeDay> days;
    // Counts down so that the days come out oldest first: i = 399 is 399 days before last, and i =
    // 0 is last itself.
    for (int i = 399; i >= 0; --i) {
        const QDate date = last.addDays(-i);
        // Noon lies well inside the day, away from midnight and from clock changes.
        ScreenTimeDay day = screentime::emptyDay(QDateTime(date, QTime(12, 0), berlin()), berlin());
        for (int a = 0; a < 40; ++a) {
            ScreenTimeApp app;
            app.bundleID = QStringLiteral("org.example.App%1").arg(a);
            app.name = QStringLiteral("Application %1").arg(a);
            app.path = QStringLiteral("/usr/share/applications/org.example.App%1.desktop").arg(a);
            app.category = allScreenTimeCategories[size_t(a) % allScreenTimeCategories.size()];
            // Fills twelve hours, 8 to 19. The values follow from the indices, so every run builds
            // the same history: application 0 at 8 o'clock on the last day gets 17.25 * 8 = 138,
            // and the largest possible value is 17.25 * 12 = 207.
            for (int h = 8; h < 20; ++h)
                app.hourly[h] = 17.25 * ((a + h + i) % 13);
            app.opens = (a + i) % 9;
            day.apps.insert(app.bundleID, app);
        }
        day.unlocks = i % 7;
        day.switches = i % 50;
        day.firstUse = QDateTime(date, QTime(8, 0), berlin());
        days.append(day);
    }
    return days;
}

// A tracker on fakes and virtual time in Berlin, its file in a folder of its own.
struct TrackerFixture : ::testing::Test {
    QTemporaryDir dir;
    VirtualScheduler::Installed clock;
    FakeFrontmostApplication front;
    FakeIdleTime idle;
    SessionEvents session;
    FakeApplicationRegistry registry;
    std::unique_ptr<ScreenTimeTracker> tracker;

    void SetUp() override
    {
        registry.add(QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"), {QStringLiteral("Utility")});
        registry.add(QStringLiteral("org.gnome.Terminal"), QStringLiteral("Terminal"), {QStringLiteral("System")});
        registry.add(QStringLiteral("mpv"), QStringLiteral("mpv"), {QStringLiteral("AudioVideo")});
        front.app = appNamed(QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"));
        // Clock and frontmost application are set before make(), so that the tracker never sees
        // the defaults. Five minutes after this start a new hour begins.
        setLocal(QDate(2026, 3, 4), QTime(9, 55));
        make();
    }
    void make(IdleTime* idleSource = nullptr)
    {
        ScreenTimeSources s;
        s.front = &front;
        s.idle = idleSource ? idleSource : &idle;
        s.session = &session;
        s.registry = &registry;
        s.filePath = path();
        s.zone = berlin();
        tracker = std::make_unique<ScreenTimeTracker>(s);
    }
    QString path() const { return dir.filePath(QStringLiteral("ScreenTime/history.json")); }
    // Takes Berlin wall time: 9:55 on 4 March is 8:55 UTC.
    void setLocal(QDate d, QTime t) { clock.setWallNow(QDateTime(d, t, berlin())); }
    QDateTime now() const { return clock.wallNow(); }
    // Returns null when the tracker has no such day. Use the pointer at once, since a change to
    // the tracker's days can invalidate it.
    const ScreenTimeDay* day(const QString& key) const
    {
        for (const ScreenTimeDay& d : tracker->days())
            if (d.day == key)
                return &d;
        return nullptr;
    }
    double hour(const QString& key, const QString& app, int h) const
    {
        const ScreenTimeDay* d = day(key);
        // A missing day, application or hour reads as 0, so a check for 0 does not prove that an
        // entry exists.
        return d && d->apps.contains(app) ? d->apps.value(app).hourly.value(h) : 0;
    }
    double total(const QString& app) const
    {
        // Sums over all recorded days, so time moved from one day to another leaves the result
        // unchanged.
        double sum = 0;
        for (const ScreenTimeDay& d : tracker->days())
            if (d.apps.contains(app))
                sum += d.apps.value(app).total();
        return sum;
    }
};

} // namespace tindral::test
