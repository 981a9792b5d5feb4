#pragma once

#include "ScreenTimeHistory.h"

#include "platform/Scheduler.h"
#include "platform/SharedInstance.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimeZone>
#include <memory>
#include <optional>

namespace tindral {

class ApplicationRegistry;
class FrontmostApplication;
class IdleTime;
class SessionEvents;
struct FrontmostApp;

// Where the tracker reads from; a null source is the application's shared one.
struct ScreenTimeSources {
    FrontmostApplication* front = nullptr;
    IdleTime* idle = nullptr;
    SessionEvents* session = nullptr;
    ApplicationRegistry* registry = nullptr;
    QString filePath;                        // empty: the data folder's history.json
    QTimeZone zone = QTimeZone::systemTimeZone();
    QString selfId = QStringLiteral("tindral");   // this application's own id and name
    QString selfName = QStringLiteral("Tindral");
};

// Measures how long each application is in front, hour by hour, from launch on, and keeps
// it in the screen-time history ($XDG_DATA_HOME/Tindral/ScreenTime/history.json). Idle time
// past a limit, sleep, a locked screen and a session switched away are not counted. It also
// counts unlocks, switches between applications and how often each was opened, and the
// longest run in one application. Samples every 30 s, every 5 s while a page shows it, and
// on every change of the application in front. Main thread only.
class ScreenTimeTracker : public QObject, public SharedInstance<ScreenTimeTracker> {
    Q_OBJECT
public:
    using Sources = ScreenTimeSources;

    // The application credited.
    struct Foreground {
        QString bundleID;
        QString name;
        std::optional<QString> path;
        ScreenTimeCategory category = ScreenTimeCategory::other;
        bool operator==(const Foreground& other) const { return bundleID == other.bundleID; }
    };

    static constexpr double interval = 30;
    static constexpr double liveInterval = 5;
    static constexpr double toleranceFraction = 0.2;
    static constexpr double idleLimit = 300;
    static constexpr double entertainmentIdleLimit = 1800;
    static constexpr double saveEvery = 60;
    static constexpr double unlockGap = 30;

    explicit ScreenTimeTracker(Sources sources = {}, QObject* parent = nullptr);
    ~ScreenTimeTracker() override;
    static ScreenTimeTracker* createShared();
    static QString defaultFilePath();

    const QList<ScreenTimeDay>& days() const { return m_history.days(); }
    const screentime::History& history() const { return m_history; }
    const QTimeZone& zone() const { return m_history.zone(); }

    // Starts reading the history on a worker, reads the application in front, follows the
    // changes and starts the timer; does nothing once started. Until the stored days land
    // (daysChanged), time is recorded as usual and then added to them; a save asked for
    // meanwhile waits for them, so the file is never written with a part of its history.
    void start();
    bool isStarted() const { return m_timer.isActive(); }
    bool isLoading() const { return m_load != nullptr; }
    // Replaces the timer by one of the interval for the current viewer count.
    void scheduleTimer();
    double currentInterval() const { return m_liveViewers > 0 ? liveInterval : interval; }
    // Credits the application in front up to `now`.
    void tick(const QDateTime& now);

    // A page shows the figures (raises the count, samples, reschedules) or leaves them
    // (lowers it, never below 0, samples, reschedules).
    void pageShown();
    void pageHidden();
    qint64 liveViewers() const { return m_liveViewers; }

    std::optional<QDateTime> firstDayStart() const { return m_history.firstDayStart(); }
    ScreenTimeDay currentDay() const;
    QList<ScreenTimeDay> daysIn(const QDateTime& start, const QDateTime& end) const
    {
        return m_history.daysIn(start, end);
    }
    // Saves the history: a worker encodes and writes the days as they are now (saves land
    // in order; quitting and the tracker's end wait for them). While the history is read,
    // the save is made when it lands.
    void save();

    // The event handlers, reached by the sources' signals (and tests).
    void appDidActivate();
    void pause();
    void resume();
    void aboutToQuit();

    const std::optional<Foreground>& foreground() const { return m_foreground; }
    bool isPaused() const { return m_paused; }
    double run() const { return m_run; }
    QDateTime lastSave() const { return m_lastSave; }
    int saves() const { return m_saves; }
    // The category of an application id, classified once per run.
    ScreenTimeCategory category(const QString& id);
    std::optional<Foreground> foregroundFor(const std::optional<FrontmostApp>& app);

    // Test hooks: a history in place of the file's.
    void setDays(QList<ScreenTimeDay> days);

signals:
    void daysChanged();

private:
    struct PendingLoad;
    // Takes the read history (waiting for the worker when it has not finished), merges what
    // was recorded meanwhile and makes a save that was asked for.
    void finishLoad();
    QDateTime now() const;
    void credit(const Foreground& fg, const QDateTime& from, const QDateTime& to);
    FrontmostApplication& front() const;
    IdleTime& idle() const;
    ApplicationRegistry& registry() const;
    SessionEvents& session() const;

    Sources m_sources;
    screentime::History m_history;
    std::optional<Foreground> m_foreground;
    QDateTime m_segmentStart;
    bool m_paused = false;
    double m_run = 0;
    std::optional<QDateTime> m_lastUnlock;
    QDateTime m_lastSave;
    ScheduledWork m_timer;
    qint64 m_liveViewers = 0;
    QHash<QString, ScreenTimeCategory> m_categoryCache;
    QList<QMetaObject::Connection> m_connections;
    int m_saves = 0;
    std::shared_ptr<PendingLoad> m_load;   // while the history is read
    bool m_saveWanted = false;
};

} // namespace tindral
