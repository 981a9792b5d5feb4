#include "SharingStateManager.h"

#include "platform/NotificationCenter.h"

namespace tindral {

SharingStateManager::SharingStateManager(QObject* parent) : QObject(parent) {}

void SharingStateManager::beginSharing()
{
    if (++m_sessions == 1)
        emit preventDuvivCloseChanged();
}

void SharingStateManager::endSharing()
{
    if (m_sessions == 0)
        return;
    if (--m_sessions > 0)
        return;
    emit preventDuvivCloseChanged();
    NotificationCenter::shared().post(QStringLiteral("com.tindral.sharingDidFinish"));
}

} // namespace tindral
