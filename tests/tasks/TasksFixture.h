/*
 * Gives the task tests a folder-backed reminder store on virtual time, with fakes for what would
 * reach the desktop. Reads pass from TaskStore through CalendarService and the counting store to
 * the folder store; a test can write files beneath them with writeTask() and have them seen
 * through settle() or reload(). SetUp() registers the objects as shared instances and TearDown()
 * takes them back, so a derived fixture must call both, the base's set-up first and the base's
 * tear-down last.
 */
#pragma once

#include "calendar/CalendarFixture.h"
#include "calendar/CalendarService.h"
#include "shell/VessaViewCoordinator.h"
#include "support/FakeDayChangeMonitor.h"
#include "support/FakeFocusSwitch.h"
#include "tasks/AgentApplications.h"
#include "tasks/FocusModeManager.h"
#include "tasks/TaskFocusManager.h"
#include "tasks/TaskStore.h"
#include "tasks/TasksSettings.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <ctime>

namespace tindral::test {

// The calendar store with a count of its reminder reads.
class CountingCalendarStore : public FakeCalendarStore {
public:
    using FakeCalendarStore::FakeCalendarStore;
    int todoReads = 0;
    QList<StoredItem> todos(const QStringList& ids) override
    {
        ++todoReads;
        return FakeCalendarStore::todos(ids);
    }
};

// Records what the hand-off asks of the desktop; the handlers are the test's.
class FakeAgentApplications : public AgentApplications {
public:
    QMap<QString, SchemeHandler> handlers;   // by scheme
    bool startFails = false;
    QList<std::pair<QString, QString>> opened;   // (handler id, link)
    QStringList launched;
    QStringList urls;
    QStringList copied;
    std::optional<SchemeHandler> handler(const QString& scheme) const override
    {
        if (!handlers.contains(scheme))
            return std::nullopt;
        return handlers.value(scheme);
    }
    bool openLink(const SchemeHandler& app, const QString& link) override
    {
        // Fails links only: launch() and openUrl() still succeed. A failed start is not recorded
        // in `opened`.
        if (startFails)
            return false;
        opened.append({app.id, link});
        return true;
    }
    bool launch(const SchemeHandler& app) override
    {
        launched << app.id;
        return true;
    }
    bool openUrl(const QUrl& url) override
    {
        urls << url.toString(QUrl::FullyEncoded);
        return true;
    }
    void copy(const QString& text) override { copied << text; }
    void install(const QString& scheme, const QString& name)
    {
        // Scheme "demo" gives the id "demo-app", which is what `opened` and `launched` then hold.
        handlers.insert(scheme, SchemeHandler{scheme + QStringLiteral("-app"), name, scheme + QStringLiteral("-app %u")});
    }
};

// A zone for the test's lifetime.
class ZoneScope {
public:
    // qgetenv() returns an empty array both for an unset and for an empty TZ; `m_had` tells them
    // apart, so the destructor can unset what was not set.
    explicit ZoneScope(const char* zone) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        // The C library keeps the zone it last read, so tzset() must follow a change of TZ here
        // and in the destructor.
        qputenv("TZ", zone);
        ::tzset();
    }
    ~ZoneScope()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        ::tzset();
    }

private:
    QByteArray m_old;
    bool m_had;
};

// A reminders folder "Duviv Tasks", a store over it on the virtual clock (local time), and
// the shared focus sessions, focus switch, coordinator and day monitor of the test.
class TasksFixture : public CalendarFixture {
protected:
    void SetUp() override
    {
        CalendarFixture::SetUp();
        // Fixes today as 10 March 2026, 9:00, which the dates written in the tests rely on.
        clock.setWallNow(local(2026, 3, 10, 9, 0));
        monitor = std::make_unique<FakeDayChangeMonitor>();
        DayChangeMonitor::setShared(monitor.get());
        FocusSwitch::setShared(&focusSwitch);
        AgentApplications::setShared(&apps);
        focusMode = std::make_unique<FocusModeManager>();
        FocusModeManager::setShared(focusMode.get());
        coordinator = std::make_unique<VessaViewCoordinator>();
        VessaViewCoordinator::setShared(coordinator.get());
        focus = std::make_unique<TaskFocusManager>();
        TaskFocusManager::setShared(focus.get());
        makeCalendar(QStringLiteral("tasks"), QStringLiteral("Duviv Tasks"), QStringLiteral("VTODO"));
        vdir = std::make_unique<VdirCalendarStore>(root, contacts);
        // The chain is linked by plain pointers: the counting store does not own the folder store,
        // nor the service the counting store, so the inner one must outlive the outer.
        counting = std::make_unique<CountingCalendarStore>(vdir.get());
        CalendarStore::setShared(counting.get());
        service = std::make_shared<CalendarService>(counting.get());
        tasks = std::make_unique<TaskStore>(service);
        TaskStore::setShared(tasks.get());
    }
    void TearDown() override
    {
        // Background work may still use the stores, so it ends first. Then each shared pointer is
        // cleared before its object goes, and users go before what they use: tasks, service,
        // counting store.
        waitForBackgroundWork();
        TaskStore::setShared(nullptr);
        tasks.reset();
        TaskFocusManager::setShared(nullptr);
        focus.reset();
        VessaViewCoordinator::setShared(nullptr);
        coordinator.reset();
        FocusModeManager::setShared(nullptr);
        focusMode.reset();
        AgentApplications::setShared(nullptr);
        FocusSwitch::setShared(nullptr);
        DayChangeMonitor::setShared(nullptr);
        monitor.reset();
        CalendarStore::setShared(nullptr);
        service.reset();
        counting.reset();
        CalendarFixture::TearDown();
    }

    // A reminder file in the tasks list.
    void writeTask(const QString& uid, const QString& title, const QStringList& extra = {}, const QString& list = QStringLiteral("tasks"))
    {
        // `extra` lands inside the VTODO, so a test can pass a STATUS or DUE line as it stands in
        // the file.
        QStringList lines{QStringLiteral("BEGIN:VTODO"), QStringLiteral("UID:") + uid, QStringLiteral("SUMMARY:") + title,
                          QStringLiteral("DTSTAMP:20260101T000000Z")};
        lines += extra;
        lines << QStringLiteral("END:VTODO");
        writeItem(list, uid + QStringLiteral(".ics"), lines);
    }
    // After a change made by someone else: lets the store's file watcher notice it (bounded;
    // no timing is asserted) and the store's quiet time pass.
    void settle()
    {
        // More than baseline() pending items are taken as the sign that the change was noticed;
        // the loop gives up after 100 turns.
        for (int i = 0; i < 100 && clock.pendingCount() <= baseline(); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        clock.advance(VdirCalendarStore::burstDelay);
    }
    // Scheduled work that is always there: the monitor's midnight.
    int baseline() const { return 1; }
    // Reloads now and waits for the read.
    void reload()
    {
        // On the virtual clock the `done` of background work is queued with zero delay;
        // runPending() delivers it without moving time.
        tasks->refresh();
        clock.runPending();
    }
    QStringList titles(const QList<TaskItem>& list) const
    {
        QStringList out;
        for (const TaskItem& t : list)
            out << t.title;
        return out;
    }
    TaskItem todoNamed(const QString& title) const
    {
        for (const TaskItem& t : tasks->todo())
            if (t.title == title)
                return t;
        // ADD_FAILURE() marks the test failed but lets it go on, with an empty task.
        ADD_FAILURE() << "no open task " << title.toStdString();
        return {};
    }
    std::optional<StoredItem> stored(const QString& uid) { return vdir->item(uid); }

    // Set while the fixture is constructed, so before SetUp() makes any local time.
    ZoneScope zone{"Europe/Berlin"};
    std::unique_ptr<FakeDayChangeMonitor> monitor;
    FakeFocusSwitch focusSwitch;
    FakeAgentApplications apps;
    std::unique_ptr<FocusModeManager> focusMode;
    std::unique_ptr<VessaViewCoordinator> coordinator;
    std::unique_ptr<TaskFocusManager> focus;
    std::unique_ptr<CountingCalendarStore> counting;
    std::shared_ptr<CalendarService> service;
    std::unique_ptr<TaskStore> tasks;
};

} // namespace tindral::test
