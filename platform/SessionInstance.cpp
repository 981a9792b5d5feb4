#include "SessionInstance.h"

#include "Diagnostics.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace tindral {

namespace {
SessionInstance* g_current = nullptr;
}

SessionInstance::SessionInstance(QString serviceName, QObject* parent)
    : QObject(parent), m_serviceName(std::move(serviceName))
{
}

SessionInstance::~SessionInstance()
{
    release();
}

SessionInstance* SessionInstance::current()
{
    return g_current;
}

SessionInstance::Claim SessionInstance::claim()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return Claim::noBus;
    // The object first, so that a second start that sees the name can reach it at once.
    if (!m_objectRegistered)
        m_objectRegistered = bus.registerObject(kObjectPath, this, QDBusConnection::ExportScriptableSlots);
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        m_serviceName, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
        diag::warning(QStringLiteral("The session bus refused the name ") + m_serviceName + QStringLiteral(": ") +
                      reply.error().message());
        return Claim::noBus;
    }
    if (reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_owned = true;
        g_current = this;
        return Claim::owned;
    }
    if (m_objectRegistered) {
        bus.unregisterObject(kObjectPath);
        m_objectRegistered = false;
    }
    return Claim::alreadyRunning;
}

bool SessionInstance::activateRunning(int timeoutMs) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(m_serviceName, kObjectPath, QStringLiteral("com.tindral.Tindral"),
                                                       QStringLiteral("Activate"));
    const QDBusMessage answer = QDBusConnection::sessionBus().call(call, QDBus::Block, timeoutMs);
    return answer.type() == QDBusMessage::ReplyMessage;
}

void SessionInstance::release()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (m_owned && bus.isConnected() && bus.interface())
        bus.interface()->unregisterService(m_serviceName);
    if (m_objectRegistered && bus.isConnected())
        bus.unregisterObject(kObjectPath);
    m_owned = false;
    m_objectRegistered = false;
    if (g_current == this)
        g_current = nullptr;
}

void SessionInstance::Activate()
{
    // Answered at once; the work happens in the owner's own turn.
    QMetaObject::invokeMethod(this, &SessionInstance::activationRequested, Qt::QueuedConnection);
}

} // namespace tindral
