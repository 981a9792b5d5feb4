#pragma once

// The home engines on a virtual clock: a fake idle source, the Focus switch, the activity
// tracker and the wellness engine (events and peeks through the test), all installed as the
// shared ones. The clock runs in local time.

#include "TestSupport.h"
#include "home/ActivityTracker.h"
#include "home/HomeSettings.h"
#include "home/WellnessNudgeEngine.h"
#include "support/FakeIdleTime.h"
#include "tasks/FocusModeManager.h"

#include <memory>

namespace tindral::test {

class HomeEngineFixture : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        IdleTime::setShared(&idle);
        focus = std::make_unique<FocusModeManager>();
        FocusModeManager::setShared(focus.get());
        makeEngines(QDateTime(QDate(2026, 3, 7), QTime(9, 0), Qt::LocalTime));
    }
    void TearDown() override
    {
        WellnessNudgeEngine::setShared(nullptr);
        ActivityTracker::setShared(nullptr);
        engine.reset();
        tracker.reset();
        FocusModeManager::setShared(nullptr);
        focus.reset();
        IdleTime::setShared(nullptr);
        ShellFixture::TearDown();
    }

    // A fresh tracker made at `at` (its streak starts there) and a fresh engine.
    void makeEngines(const QDateTime& at)
    {
        WellnessNudgeEngine::setShared(nullptr);
        ActivityTracker::setShared(nullptr);
        clock.setWallNow(at);
        tracker = std::make_unique<ActivityTracker>();
        ActivityTracker::setShared(tracker.get());
        freshEngine();
    }
    void freshEngine()
    {
        WellnessNudgeEngine::setShared(nullptr);
        peeks.clear();
        engine = std::make_unique<WellnessNudgeEngine>();
        engine->events = [this] { return events; };
        engine->showPeek = [this](double seconds, const QString& icon) { peeks.append({seconds, icon}); };
        WellnessNudgeEngine::setShared(engine.get());
    }

    QDateTime now() const { return clock.wallNow(); }
    QDateTime at(int hour, int minute, int second = 0) const
    {
        return QDateTime(QDate(2026, 3, 7), QTime(hour, minute, second), Qt::LocalTime);
    }
    // Moves the wall clock to `t` and takes one sample there with `idleSeconds`.
    void sampleAt(const QDateTime& t, double idleSeconds)
    {
        clock.setWallNow(t);
        idle.idle = idleSeconds;
        tracker->tick(t);
    }
    // A streak of the given minutes ending now (at `end`), by a break sample and a resume.
    void streakOf(double minutes, const QDateTime& end)
    {
        const QDateTime start = end.addSecs(qint64(-minutes * 60));
        sampleAt(start.addSecs(-30), 600);   // away
        sampleAt(start, 0);                  // back: the streak starts here
        clock.setWallNow(end);
        freshEngine();   // what the samples on the way published or announced is forgotten
    }

    EventModel meetingIn(qint64 seconds, const QString& title = QStringLiteral("Standup")) const
    {
        EventModel e;
        e.id = title;
        e.title = title;
        e.start = now().addSecs(seconds);
        e.end = e.start.addSecs(1800);
        return e;
    }

    FakeIdleTime idle;
    std::unique_ptr<FocusModeManager> focus;
    std::unique_ptr<ActivityTracker> tracker;
    std::unique_ptr<WellnessNudgeEngine> engine;
    QList<EventModel> events;
    QList<std::pair<double, QString>> peeks;
};

} // namespace tindral::test
