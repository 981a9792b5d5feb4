/*
 * Answers how many seconds ago the user last gave input by trying several sources in turn and
 * returning the first reading. Whether X11 can be asked is settled once, when the object is built;
 * the D-Bus sources are asked afresh when their turn comes, and the calling thread waits for their
 * replies. A source reports failure as an empty optional, which sends control on to the next one,
 * while 0.0 is a real reading and ends the search.
 */
#include "IdleTime.h"

#include "platform/Diagnostics.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDateTime>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace tindral {

namespace {

// Longest wait for one D-Bus reply. The chain can make three calls in a row (one to Mutter, two to
// logind), so a single reading may block its caller for about 900 ms.
constexpr int kBusTimeoutMs = 300;

bool waylandSession()
{
    return qgetenv("XDG_SESSION_TYPE") == "wayland" || !qgetenv("WAYLAND_DISPLAY").isEmpty();
}

} // namespace

IdleTime* IdleTime::createShared()
{
    return new LinuxIdleTime();
}

// ---- X11 ----

X11IdleTime::X11IdleTime(const QByteArray& displayName)
{
    Display* d = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    if (!d)
        return;
    m_display = d;
    int eventBase = 0, errorBase = 0;
    m_hasExtension = XScreenSaverQueryExtension(d, &eventBase, &errorBase);
}

X11IdleTime::~X11IdleTime()
{
    if (m_display)
        XCloseDisplay(static_cast<Display*>(m_display));
}

std::optional<double> X11IdleTime::secondsSinceLastInput()
{
    if (!isAvailable())
        return std::nullopt;
    auto* d = static_cast<Display*>(m_display);
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (!info)
        return std::nullopt;
    std::optional<double> idle;
    // The server counts in milliseconds: 2500 becomes 2.5 seconds.
    if (XScreenSaverQueryInfo(d, DefaultRootWindow(d), info))
        idle = double(info->idle) / 1000.0;
    XFree(info);
    return idle;
}

// ---- the chain ----

LinuxIdleTime::LinuxIdleTime()
{
    if (!waylandSession() && !qgetenv("DISPLAY").isEmpty()) {
        m_x11 = new X11IdleTime();
        // Without the extension the object could never give a reading, so it is dropped together
        // with its connection. From here on a non-null m_x11 means a usable one.
        if (!m_x11->isAvailable()) {
            delete m_x11;
            m_x11 = nullptr;
        }
    }
}

LinuxIdleTime::~LinuxIdleTime()
{
    delete m_x11;
}

std::optional<double> LinuxIdleTime::mutterIdleSeconds()
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Mutter.IdleMonitor"),
                                                       QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"),
                                                       QStringLiteral("org.gnome.Mutter.IdleMonitor"),
                                                       QStringLiteral("GetIdletime"));
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kBusTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    bool ok = false;
    const qulonglong ms = reply.arguments().first().toULongLong(&ok);
    return ok ? std::optional<double>(double(ms) / 1000.0) : std::nullopt;
}

std::optional<double> LinuxIdleTime::logindIdleSeconds()
{
    const auto property = [](const QString& name) -> QVariant {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1/session/auto"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        call << QStringLiteral("org.freedesktop.login1.Session") << name;
        const QDBusMessage reply = QDBusConnection::systemBus().call(call, QDBus::Block, kBusTimeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return reply.arguments().first().value<QDBusVariant>().variant();
    };
    const QVariant hint = property(QStringLiteral("IdleHint"));
    if (!hint.isValid())
        return std::nullopt;
    // A session that is not idle counts as having input right now, so the time of the last change
    // is not asked for.
    if (!hint.toBool())
        return 0.0;
    const QVariant since = property(QStringLiteral("IdleSinceHint"));   // µs since 1970
    if (!since.isValid())
        return std::nullopt;
    // Both times are in microseconds: a hint set 5,000,000 µs ago gives 5.0 seconds. This is
    // wall-clock time, so a clock set back can put the hint in the future; the lower bound keeps
    // the result from going negative.
    const double nowUs = double(QDateTime::currentMSecsSinceEpoch()) * 1000.0;
    return std::max(0.0, (nowUs - since.toDouble()) / 1e6);
}

std::optional<double> LinuxIdleTime::secondsSinceLastInput()
{
    if (m_x11)
        if (auto idle = m_x11->secondsSinceLastInput())
            return idle;
    if (auto idle = mutterIdleSeconds())
        return idle;
    if (auto idle = logindIdleSeconds())
        return idle;
    // Stays set for the object's life: later calls still try the sources but add no further log
    // line.
    if (!m_warned) {
        m_warned = true;
        diag::warning(QStringLiteral("No idle-time source answers (X screen saver, GNOME idle monitor, logind); "
                                     "counting the user as always active"));
    }
    return std::nullopt;
}

} // namespace tindral
