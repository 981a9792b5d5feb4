/*
 * Tracks share sessions and plain holds in one count that decides whether closing is prevented. A
 * session reports through its callbacks: onBegin raises the count, onFinish lowers it, and onEnd
 * tells the creator and unregisters the session. Success, failure, dismissal and timeout all meet
 * in end(), while completion work also waits for child processes.
 */
#include "SharingStateManager.h"

#include "platform/NotificationCenter.h"

namespace tindral {

namespace {
const QString& didFinishName()
{
    static const QString name = QStringLiteral("com.tindral.sharingDidFinish");
    return name;
}
} // namespace

SharingLifecycleDelegate::~SharingLifecycleDelegate()
{
    m_timeout.cancel();
}

void SharingLifecycleDelegate::startTimeout()
{
    m_timeout.cancel();
    // A weak reference, so a pending timeout does not keep an otherwise released session alive.
    std::weak_ptr<SharingLifecycleDelegate> weak = m_self;
    m_timeout = Scheduler::shared().after(kTimeout, [weak] {
        if (auto self = weak.lock(); self && !self->finished)
            self->end();
    });
}

void SharingLifecycleDelegate::pickerDidChooseService(bool chosen)
{
    if (chosen) {
        serviceInProgress = true;
        startTimeout();
        return;
    }
    if (pickerActive && !serviceInProgress && !finished)
        end();
}

void SharingLifecycleDelegate::willShareItems()
{
    // Counts a target performed directly. A repeated call, or one after a choice in the picker,
    // finds serviceInProgress set and does not count again.
    if (!pickerActive && !serviceInProgress && onBegin)
        onBegin();
    serviceInProgress = true;
}

void SharingLifecycleDelegate::didShareItems()
{
    end();
}

void SharingLifecycleDelegate::didFailToShareItems()
{
    end();
}

void SharingLifecycleDelegate::end()
{
    if (finished)
        return;
    // The manager's entry may be the last strong reference: keep this alive to the end.
    SharingSession keep = m_self.lock();
    // Set before the callbacks run, so a report made from inside them returns at the check above.
    finished = true;
    m_timeout.cancel();
    if (onFinish)
        onFinish();
    if (onEnd)
        onEnd();
    runCompletionIfDone();
}

void SharingLifecycleDelegate::afterCompletion(std::function<void()> work)
{
    if (!work)
        return;
    m_completion.append(std::move(work));
    runCompletionIfDone();
}

void SharingLifecycleDelegate::childStarted()
{
    ++m_children;
}

void SharingLifecycleDelegate::childExited()
{
    if (m_children > 0)
        --m_children;
    runCompletionIfDone();
}

void SharingLifecycleDelegate::runCompletionIfDone()
{
    // A timeout can end the session while a child still reads its files; the last childExited()
    // then gets past this check.
    if (!finished || m_children > 0)
        return;
    // The list is emptied first, so work that calls afterCompletion() again cannot run these
    // entries twice.
    const QList<std::function<void()>> work = std::exchange(m_completion, {});
    for (const auto& w : work)
        w();
}

SharingStateManager::SharingStateManager(QObject* parent) : QObject(parent) {}

void SharingStateManager::updatePreventDuvivClose()
{
    const bool wanted = m_activeSessions > 0;
    // Only crossings of zero matter: counts 0, 1, 2, 1, 0 signal at the first step and the last,
    // and only the last posts the notification.
    if (wanted == m_prevent)
        return;
    m_prevent = wanted;
    emit preventDuvivCloseChanged();
    if (!wanted)
        NotificationCenter::shared().post(didFinishName());
}

void SharingStateManager::beginSharing()
{
    ++m_activeSessions;
    updatePreventDuvivClose();
}

void SharingStateManager::endSharing()
{
    if (m_activeSessions <= 0)
        return;
    --m_activeSessions;
    updatePreventDuvivClose();
}

SharingSession SharingStateManager::makeLifecycleDelegate(std::function<void()> onFinish)
{
    const QUuid id = QUuid::createUuid();
    SharingSession session(new SharingLifecycleDelegate(id));
    session->m_self = session;
    // Sessions can outlive the manager, so each callback checks this pointer before touching the
    // count or the registry.
    QPointer<SharingStateManager> manager(this);
    session->onBegin = [manager] {
        if (manager) {
            ++manager->m_activeSessions;
            manager->updatePreventDuvivClose();
        }
    };
    session->onFinish = [manager] {
        if (manager && manager->m_activeSessions > 0) {
            --manager->m_activeSessions;
            manager->updatePreventDuvivClose();
        }
    };
    // Captures the id rather than the session, which would otherwise own itself through its own
    // callback.
    session->onEnd = [manager, id, creator = std::move(onFinish)] {
        if (creator)
            creator();
        if (manager)
            manager->m_activeDelegates.remove(id);
    };
    m_activeDelegates.insert(id, session);
    return session;
}

} // namespace tindral
