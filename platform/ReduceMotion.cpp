/*
 * Keeps one flag per desktop and treats motion as reduced when either is set. Construction
 * subscribes to the portal's change signal and then sends two asynchronous reads. Their answers
 * and later signals are unwrapped and end in apply(), which updates the flag that the namespace
 * and key select. Both flags start false, so a user of enabled() has to follow changed() to learn
 * of an answer that comes later.
 */
#include "ReduceMotion.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

namespace tindral {

namespace {

const char* const kService = "org.freedesktop.portal.Desktop";
const char* const kPath = "/org/freedesktop/portal/desktop";
const char* const kInterface = "org.freedesktop.portal.Settings";

// Read answers a variant that holds the value's own variant; unwrap every layer.
QVariant unwrap(QVariant v)
{
    // At most three layers are peeled. A nested variant may arrive as a QDBusVariant or as a raw
    // QDBusArgument that must be streamed out; a plain value ends the loop at once.
    for (int i = 0; i < 3; ++i) {
        if (v.canConvert<QDBusVariant>())
            v = v.value<QDBusVariant>().variant();
        else if (v.canConvert<QDBusArgument>()) {
            QDBusVariant inner;
            v.value<QDBusArgument>() >> inner;
            v = inner.variant();
        } else
            break;
    }
    return v;
}

} // namespace

ReduceMotion::ReduceMotion(QObject* parent) : QObject(parent)
{
    if (qEnvironmentVariableIsSet("TINDRAL_TESTING"))
        return;   // tests set it themselves
    listenToPortal();
}

void ReduceMotion::setEnabledForTesting(bool on)
{
    if (enabled() == on)
        return;
    m_gnomeOff = on;
    m_kdeOff = false;
    emit changed();
}

void ReduceMotion::apply(const QString& ns, const QString& key, const QVariant& value)
{
    // The signal follows the combined answer, not one flag: while m_kdeOff is true, m_gnomeOff
    // going from true to false leaves enabled() true and emits nothing.
    const bool before = enabled();
    if (ns == QLatin1String("org.gnome.desktop.interface") && key == QLatin1String("enable-animations"))
        m_gnomeOff = value.typeId() == QMetaType::Bool && !value.toBool();
    else if (ns == QLatin1String("org.kde.kdeglobals.KDE") && key == QLatin1String("AnimationDurationFactor")) {
        // Only a number counts: an empty or other answer does not reduce motion.
        bool number = false;
        const double factor = value.toDouble(&number);
        m_kdeOff = number && value.typeId() != QMetaType::QString && factor == 0.0;
    }
    if (enabled() != before)
        emit changed();
}

void ReduceMotion::onSettingChanged(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    if (args.size() != 3)
        return;
    apply(args.at(0).toString(), args.at(1).toString(), unwrap(args.at(2)));
}

void ReduceMotion::listenToPortal()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribed before the reads go out, so a change made while they are pending is not missed.
    bus.connect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                QStringLiteral("SettingChanged"), this, SLOT(onSettingChanged(QDBusMessage)));
    const std::pair<const char*, const char*> keys[] = {
        {"org.gnome.desktop.interface", "enable-animations"},
        {"org.kde.kdeglobals.KDE", "AnimationDurationFactor"},
    };
    for (const auto& [ns, key] : keys) {
        QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                           QLatin1String(kInterface), QStringLiteral("Read"));
        call << QString::fromLatin1(ns) << QString::fromLatin1(key);
        // After 2000 ms without an answer the call ends in an error reply, so finished still fires
        // and frees the watcher, and the flags stay as they are.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 2000), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, ns = QString::fromLatin1(ns), key = QString::fromLatin1(key)](QDBusPendingCallWatcher* w) {
                    w->deleteLater();
                    const QDBusMessage reply = w->reply();
                    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                        apply(ns, key, unwrap(reply.arguments().first()));
                });
    }
}

} // namespace tindral
