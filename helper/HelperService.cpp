/*
 * Serves D-Bus method calls on one virtual object. A call passes handleMessage's checks in a fixed
 * order (message type, interface, method name, caller's user id, signature) and only then reaches
 * dispatch, which picks a backend by method name. Results known at once are sent before dispatch
 * returns; the others are sent from a callback that holds its own copies of the connection and the
 * call. Successful results go out through answer, while refusals are sent as D-Bus errors where
 * they are found.
 */
#include "HelperService.h"

#include "Brightness.h"
#include "EnergySampler.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <unistd.h>

namespace tindral::helper {

namespace {

// D-Bus has no null, so an absent level travels as the structure (false, 0.0). A real level of
// zero is (true, 0.0), which is why a reader must look at the flag before the number.
QVariant okAndLevel(std::optional<double> level)
{
    QDBusArgument a;
    a.beginStructure();
    a << level.has_value() << level.value_or(0.0);
    a.endStructure();
    return QVariant::fromValue(a);
}

// Same layout as okAndLevel with a byte array in second place: no data gives (false, empty), which
// stays distinct from data that is present but empty, (true, empty).
QVariant okAndData(const std::optional<QByteArray>& data)
{
    QDBusArgument a;
    a.beginStructure();
    a << data.has_value() << data.value_or(QByteArray());
    a.endStructure();
    return QVariant::fromValue(a);
}

// Sends one reply to a call (nothing when the caller asked for none).
void answer(const QDBusConnection& connection, const QDBusMessage& call, const QVariant& value)
{
    if (!call.isReplyRequired())
        return;
    connection.send(call.createReply(value));
}

} // namespace

// The backend pointers are not owned here, and dispatch uses them without a null check, so they
// must be set and must outlive the service. The same holds for the "after" function; only
// "trusted" may be left empty.
HelperService::HelperService(const QString& interfaceDocument, Backends backends, QObject* parent)
    : QDBusVirtualObject(parent), m_description(DBusInterfaceDescription::parse(interfaceDocument)),
      m_backends(std::move(backends)), m_allowedUid(uint(getuid()))
{
}

QString HelperService::introspect(const QString&) const
{
    return m_description.xml;
}

// Asks the bus daemon which user owns the sender's connection and remembers the answer per unique
// name, so the blocking query is made once for a known caller. A failed lookup refuses the call
// and is not remembered, so the next call asks again.
bool HelperService::callerAllowed(const QDBusMessage& message, const QDBusConnection& connection)
{
    const QString sender = message.service();
    if (sender.isEmpty())
        return false;   // a peer-to-peer call names nobody
    auto it = m_callerUids.constFind(sender);
    if (it == m_callerUids.cend()) {
        const QDBusReply<uint> uid = connection.interface()->serviceUid(sender);
        if (!uid.isValid())
            return false;
        // The check comes before the insertion: with 64 names held a new one makes 65, and the
        // next new one empties the map and leaves 1. The iterator is set again by the insertion,
        // so the clearing leaves no stale one in use.
        if (m_callerUids.size() > 64)
            m_callerUids.clear();   // unique names are never reused; keep the memo small
        it = m_callerUids.insert(sender, uid.value());
    }
    return it.value() == m_allowedUid;
}

// Returning true means the call has been dealt with, error replies included; false hands the
// message back to Qt.
bool HelperService::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    // D-Bus lets a caller leave the interface out, so an empty name is accepted and the member
    // name alone decides.
    if (message.interface() != m_description.name && !message.interface().isEmpty())
        return false;   // introspection and the bus's own interfaces are Qt's
    const auto method = m_description.methods.constFind(message.member());
    if (method == m_description.methods.cend()) {
        if (message.isReplyRequired())
            connection.send(message.createErrorReply(QDBusError::UnknownMethod,
                                                     QStringLiteral("No method ") + message.member()));
        return true;
    }
    // This comes before the signature check, so another user's call gets AccessDenied even when
    // its arguments are wrong too.
    if (!callerAllowed(message, connection)) {
        if (message.isReplyRequired())
            connection.send(message.createErrorReply(QDBusError::AccessDenied,
                                                     QStringLiteral("Only the helper's own user may call it")));
        return true;
    }
    // The match is exact, so dispatch can read its arguments by position and type without checking
    // them again.
    if (message.signature() != method->in) {
        if (message.isReplyRequired())
            connection.send(message.createErrorReply(
                QDBusError::InvalidArgs, QStringLiteral("Expected arguments \"%1\"").arg(method->in)));
        return true;
    }
    dispatch(message.member(), message, connection);
    return true;
}

void HelperService::dispatch(const QString& method, const QDBusMessage& message, const QDBusConnection& connection)
{
    const QList<QVariant> args = message.arguments();
    // An empty "trusted" function counts as not trusted.
    const bool trusted = m_backends.trusted && m_backends.trusted();
    const QDBusMessage& call = message;   // copied into the later answers
    QDBusConnection bus = connection;

    if (method == QLatin1String("isAccessibilityAuthorizedWith")) {
        answer(bus, call, trusted);
    } else if (method == QLatin1String("requestAccessibilityAuthorization")) {
        // There is no trust prompt on Linux: the session either lets programs take keys or
        // it does not. Nothing is sent back.
    } else if (method == QLatin1String("ensureAccessibilityAuthorizationwith")) {
        if (trusted) {
            answer(bus, call, true);
            return;
        }
        // The answer is looked up afresh when the time is up, not taken from the value above. The
        // work captures this, so the service must still exist when it runs.
        m_backends.after(500, [this, bus, call] {
            answer(bus, call, m_backends.trusted && m_backends.trusted());
        });
    } else if (method == QLatin1String("isKeyboardBrightnessAvailableWith")) {
        m_backends.keyboard->isAvailable([bus, call](bool ok) { answer(bus, call, ok); });
    } else if (method == QLatin1String("currentKeyboardBrightnessWith")) {
        m_backends.keyboard->level([bus, call](std::optional<double> l) { answer(bus, call, okAndLevel(l)); });
    } else if (method == QLatin1String("setKeyboardBrightnesswith")) {
        m_backends.keyboard->setLevel(args.value(0).toDouble(), [bus, call](bool ok) { answer(bus, call, ok); });
    } else if (method == QLatin1String("isScreenBrightnessAvailableWith")) {
        answer(bus, call, m_backends.screen->isAvailable());
    } else if (method == QLatin1String("currentScreenBrightnessWith")) {
        answer(bus, call, okAndLevel(m_backends.screen->level()));
    } else if (method == QLatin1String("setScreenBrightnesswith")) {
        // The screen backend is also given the caller's process id, with 0 standing for a failed
        // lookup.
        const QDBusReply<uint> pid = bus.interface()->servicePid(call.service());
        m_backends.screen->setLevel(args.value(0).toDouble(), pid.isValid() ? pid.value() : 0,
                                    [bus, call](bool ok) { answer(bus, call, ok); });
    } else if (method == QLatin1String("topEnergyConsumerswith")) {
        m_backends.energy->request(args.value(0).toLongLong(), [bus, call](std::optional<QByteArray> json) {
            answer(bus, call, okAndData(json));
        });
    } else if (call.isReplyRequired()) {
        // Reached by a method that the interface document declares but no branch above serves.
        bus.send(call.createErrorReply(QDBusError::NotSupported, QStringLiteral("Not served: ") + method));
    }
}

} // namespace tindral::helper
