#pragma once

#include "platform/Scheduler.h"
#include "platform/SharedInstance.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <functional>
#include <memory>

namespace tindral {

class SharingStateManager;

// One share session: a share picker, the target chosen in it or a target performed
// directly. Made only by SharingStateManager::makeLifecycleDelegate(); the manager keeps it
// registered from then until the session ends. Main thread only.
//
// A session is counted once it has begun (`onBegin`: through `pickerActive`,
// `serviceInProgress` or the will-share call) and counted out once when it ends: on the
// target's success or failure, on a picker dismissed without a choice, or kDefaultTimeout
// seconds after a target was chosen or started, whichever comes first.
class SharingLifecycleDelegate {
public:
    static constexpr double kTimeout = 2.0;

    ~SharingLifecycleDelegate();
    SharingLifecycleDelegate(const SharingLifecycleDelegate&) = delete;
    SharingLifecycleDelegate& operator=(const SharingLifecycleDelegate&) = delete;

    const QUuid id;
    std::function<void()> onEnd;
    std::function<void()> onBegin;
    std::function<void()> onFinish;
    bool pickerActive = false;
    bool serviceInProgress = false;
    bool finished = false;

    // (Re)starts the timeout on the shared scheduler.
    void startTimeout();

    // The picker's answer: a target was chosen (true) or the picker closed without one.
    void pickerDidChooseService(bool chosen);
    // The target's reports.
    void willShareItems();
    void didShareItems();
    void didFailToShareItems();

    // Work to run once the session has ended and no child process of a target that works
    // for it still runs (files that only exist for this share). Runs at once when both hold.
    void afterCompletion(std::function<void()> work);
    // A target's child process started / exited for this session.
    void childStarted();
    void childExited();
    bool childrenRunning() const { return m_children > 0; }

private:
    friend class SharingStateManager;
    explicit SharingLifecycleDelegate(QUuid id) : id(id) {}
    void end();
    void runCompletionIfDone();

    ScheduledWork m_timeout;
    std::weak_ptr<SharingLifecycleDelegate> m_self;
    int m_children = 0;
    QList<std::function<void()>> m_completion;
};

using SharingSession = std::shared_ptr<SharingLifecycleDelegate>;

// The count of open share sessions and plain holds (panels of our own). While it is above
// zero the notch does not close. When it falls to zero, "com.tindral.sharingDidFinish"
// is posted (no object), once per change. Main thread only.
class SharingStateManager : public QObject, public SharedInstance<SharingStateManager> {
    Q_OBJECT
    Q_PROPERTY(bool preventDuvivClose READ preventDuvivClose NOTIFY preventDuvivCloseChanged)
public:
    explicit SharingStateManager(QObject* parent = nullptr);

    bool preventDuvivClose() const { return m_prevent; }

    qint64 activeSessions() const { return m_activeSessions; }
    // Plain holds change the count directly, then call updatePreventDuvivClose().
    void setActiveSessions(qint64 count) { m_activeSessions = count < 0 ? 0 : count; }
    void updatePreventDuvivClose();

    // A plain hold: a panel or window of our own opened / closed. A close at 0 does nothing.
    Q_INVOKABLE void beginSharing();
    Q_INVOKABLE void endSharing();

    // A new share session, registered and not yet counted. `onFinish` runs when it ends.
    SharingSession makeLifecycleDelegate(std::function<void()> onFinish = {});
    const QHash<QUuid, SharingSession>& activeDelegates() const { return m_activeDelegates; }

signals:
    void preventDuvivCloseChanged();

private:
    qint64 m_activeSessions = 0;
    bool m_prevent = false;
    QHash<QUuid, SharingSession> m_activeDelegates;
};

} // namespace tindral
