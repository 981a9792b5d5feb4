#include "XPCHelperClient.h"

#include "platform/NotificationCenter.h"

#include <QPointer>

namespace tindral {

XPCHelperClient::XPCHelperClient(QObject* parent) : QObject(parent) {}

void XPCHelperClient::isAccessibilityAuthorized(Reply reply)
{
    ensureAccessibilityAuthorization(false, std::move(reply));
}

void XPCHelperClient::ensureAccessibilityAuthorization(bool, Reply reply)
{
    QPointer<XPCHelperClient> self(this);
    Scheduler::shared().soon([self, reply = std::move(reply)] {
        if (self)
            self->recordAuthorization(true);
        if (reply)
            reply(true);
    });
}

void XPCHelperClient::recordAuthorization(bool granted)
{
    if (m_recorded == granted)
        return;
    m_recorded = granted;
    NotificationCenter::shared().post(QStringLiteral("accessibilityAuthorizationChanged"), nullptr,
                                      {{QStringLiteral("granted"), granted}});
}

} // namespace tindral
