/*
 * Decides between the dark and the light look and derives the page colours from that choice. Two
 * inputs are stored, a forced value and the portal's scheme, and dark() weighs them anew at each
 * call instead of caching a result. The portal's scheme arrives by an asynchronous read and by a
 * change signal, both passing through schemeFrom and setPortalScheme. A stored input that really
 * changes emits changed(), which makes QML read the colours again.
 */
#include "OnboardingAppearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QJSEngine>
#include <QPalette>
#include <QPointer>

namespace tindral {

namespace {
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");

// The portal wraps the value in one or two variants depending on its version.
std::optional<uint> schemeFrom(QVariant v)
{
    // Stops at the first value that is not a variant wrapper; the limit bounds the loop whatever
    // the nesting.
    for (int i = 0; i < 3 && v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>(); ++i)
        v = v.value<QDBusVariant>().variant();
    bool ok = false;
    const uint scheme = v.toUInt(&ok);
    // Anything that is not a number from 0 to 2 counts as no answer, which leaves the choice to
    // the palette.
    if (!ok || scheme > 2)
        return std::nullopt;
    return scheme;
}
} // namespace

OnboardingAppearance::OnboardingAppearance(bool listen, QObject* parent) : QObject(parent)
{
    if (!listen)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribed before the read is sent, so a change made between the two is not missed.
    bus.connect(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(portalSettingChanged(QDBusMessage)));
    QDBusMessage read = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface,
                                                       QStringLiteral("Read"));
    read << kGroup << kKey;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        // An error or a timeout (2000 ms) is no reply message and leaves the stored scheme as it
        // is.
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            setPortalScheme(schemeFrom(reply.arguments().constFirst()));
    });
}

void OnboardingAppearance::portalSettingChanged(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    // The signal is sent for every setting of the portal, so group and key are checked first.
    if (args.size() == 3 && args.at(0).toString() == kGroup && args.at(1).toString() == kKey)
        setPortalScheme(schemeFrom(args.at(2)));
}

void OnboardingAppearance::setPortalScheme(std::optional<uint> scheme)
{
    if (m_portalScheme == scheme)
        return;
    m_portalScheme = scheme;
    emit changed();
}

void OnboardingAppearance::setDark(std::optional<bool> dark)
{
    if (m_forced == dark)
        return;
    // Announced even when dark() ends up the same, as when dark is forced on a desktop that is
    // dark already.
    m_forced = dark;
    emit changed();
}

OnboardingAppearance* OnboardingAppearance::createShared()
{
    // Only the variable's presence counts; set to an empty value it still turns listening off.
    return new OnboardingAppearance(!qEnvironmentVariableIsSet("TINDRAL_TESTING"));
}

OnboardingAppearance* OnboardingAppearanceForeign::create(QQmlEngine*, QJSEngine*)
{
    OnboardingAppearance* a = &OnboardingAppearance::shared();
    // Without this the QML engine would own the object and could delete the instance C++ code
    // still uses.
    QJSEngine::setObjectOwnership(a, QJSEngine::CppOwnership);
    return a;
}

bool OnboardingAppearance::dark() const
{
    // The forced value wins, then the portal's 1 or 2. A scheme of 0 or none at all matches
    // neither comparison and falls through to the palette.
    if (m_forced)
        return *m_forced;
    if (m_portalScheme == 1u)
        return true;
    if (m_portalScheme == 2u)
        return false;
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    return window.lightnessF() < 0.5;
}

QColor OnboardingAppearance::brandBlue(bool dark)
{
    return dark ? QColor::fromRgbF(0.2f, 0.425f, 0.979f) : QColor::fromRgbF(0.167f, 0.386f, 0.938f);
}

QColor OnboardingAppearance::primary() const
{
    return dark() ? QColor(255, 255, 255) : QColor(0, 0, 0);
}

QColor OnboardingAppearance::secondary() const
{
    return dark() ? QColor::fromRgbF(0.92f, 0.92f, 0.96f, 0.6f) : QColor::fromRgbF(0.24f, 0.24f, 0.26f, 0.6f);
}

QColor OnboardingAppearance::tertiary() const
{
    return dark() ? QColor::fromRgbF(0.92f, 0.92f, 0.96f, 0.3f) : QColor::fromRgbF(0.24f, 0.24f, 0.26f, 0.3f);
}

QColor OnboardingAppearance::background() const
{
    return dark() ? QColor(0x1e, 0x1e, 0x20) : QColor(0xf2, 0xf2, 0xf4);
}

QColor OnboardingAppearance::green() const
{
    return dark() ? QColor(0x30, 0xd1, 0x58) : QColor(0x28, 0xa7, 0x45);
}

QColor OnboardingAppearance::fade(const QColor& color, double opacity) const
{
    QColor c = color;
    // Multiplies rather than replaces: secondary, at alpha 0.6, faded by 0.5 comes out at 0.3.
    c.setAlphaF(float(color.alphaF() * opacity));
    return c;
}

} // namespace tindral
