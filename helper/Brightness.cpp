/*
 * Reads and sets the brightness of the display and of the keyboard backlight. Levels from 0 to 1
 * are turned into a device's integer steps. The display is read straight from sysfs files and
 * written through logind on the system bus; the keyboard asks UPower first and reads sysfs when
 * UPower gives no usable answer. D-Bus work is asynchronous: results arrive through callbacks, and
 * a failure on the way reaches them as false or as no value. The reply handlers capture their
 * object, which has to outlive the calls it has started.
 */
#include "Brightness.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cmath>

namespace tindral::helper {

namespace {

const QString upower = QStringLiteral("org.freedesktop.UPower");
const QString kbdPath = QStringLiteral("/org/freedesktop/UPower/KbdBacklight");
const QString kbdInterface = QStringLiteral("org.freedesktop.UPower.KbdBacklight");
const QString login1 = QStringLiteral("org.freedesktop.login1");

// A file that cannot be opened gives an empty string, which the callers' toInt() then reports as
// no number.
QString readLine(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readLine(64)).trimmed();
}

// Lower is better. An unknown or unreadable type ranks 3, so such a device is still taken when
// there is no other.
int backlightRank(const QString& type)
{
    if (type == QLatin1String("firmware"))
        return 0;
    if (type == QLatin1String("platform"))
        return 1;
    if (type == QLatin1String("raw"))
        return 2;
    return 3;
}

// Calls `method` and hands its reply (or the error) to `done` on this thread.
void call(const QDBusConnection& bus, QDBusMessage message, std::function<void(const QDBusMessage&)> done)
{
    if (!bus.isConnected()) {   // no system bus: no daemon to ask
        // Here `done` runs before call() returns; on a connected bus it runs later, from the event
        // loop.
        done(message.createErrorReply(QDBusError::Disconnected, QStringLiteral("No system bus")));
        return;
    }
    // The watcher owns itself: it is the context of its own connection and is released with
    // deleteLater() because the handler runs inside its signal. A time-out arrives as an error
    // reply, so `done` hears of that too.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, systemCallTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [done = std::move(done)](QDBusPendingCallWatcher* w) {
                         done(w->reply());
                         w->deleteLater();
                     });
}

// Exactly one argument that converts to int counts as an answer; an error reply gives none.
std::optional<int> intReply(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return std::nullopt;
    bool ok = false;
    const int v = reply.arguments().constFirst().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

} // namespace

std::optional<int> deviceStep(double level, int maxStep)
{
    // Tested before the clamp, since a NaN would pass through std::clamp and has no integer to
    // round to. With 15 steps, level 0.5 is 7.5 and rounds to step 8, and level 1.7 gives 15.
    if (!std::isfinite(level) || maxStep <= 0)
        return std::nullopt;
    return int(std::lround(std::clamp(level, 0.0, 1.0) * maxStep));
}

// ---- sysfs ------------------------------------------------------------------------------

SysfsLevel::SysfsLevel(QString root, Kind kind) : m_root(std::move(root)), m_kind(kind) {}

QString SysfsLevel::device() const
{
    // Sorted by name, so that the same device is chosen on each call while the folder stays the
    // same.
    const QStringList names = QDir(m_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    if (m_kind == Kind::keyboardLeds) {
        for (const QString& name : names)
            if (name.contains(QLatin1String("kbd_backlight")))
                return name;
        return {};
    }
    QString best;
    // One above the worst rank, so the first device always replaces it.
    int bestRank = 4;
    for (const QString& name : names) {
        const int rank = backlightRank(readLine(m_root + QLatin1Char('/') + name + QStringLiteral("/type")));
        // Strictly lower: among devices of equal rank the first by name stays.
        if (rank < bestRank) {
            best = name;
            bestRank = rank;
        }
    }
    return best;
}

std::optional<int> SysfsLevel::maxStep() const
{
    const QString name = device();
    if (name.isEmpty())
        return std::nullopt;
    bool ok = false;
    const int max = readLine(m_root + QLatin1Char('/') + name + QStringLiteral("/max_brightness")).toInt(&ok);
    // A maximum of 0 counts as no device range, which also keeps level() from dividing by 0.
    return ok && max > 0 ? std::optional<int>(max) : std::nullopt;
}

std::optional<double> SysfsLevel::level() const
{
    const QString name = device();
    const std::optional<int> max = maxStep();
    // Covers a missing device too, as maxStep() gives none for an empty name.
    if (!max)
        return std::nullopt;
    bool ok = false;
    const int now = readLine(m_root + QLatin1Char('/') + name + QStringLiteral("/brightness")).toInt(&ok);
    if (!ok)
        return std::nullopt;
    // A brightness of 300 with a maximum of 1200 gives 0.25.
    return std::clamp(double(now) / *max, 0.0, 1.0);
}

// ---- display ----------------------------------------------------------------------------

ScreenBrightness::ScreenBrightness(QString sysfsRoot, QDBusConnection systemBus)
    : m_sysfs(std::move(sysfsRoot), SysfsLevel::Kind::backlight), m_bus(std::move(systemBus))
{
}

void ScreenBrightness::setLevel(double level, uint callerPid, Done done)
{
    const QString device = m_sysfs.device();
    const std::optional<int> max = m_sysfs.maxStep();
    const std::optional<int> step = max ? deviceStep(level, *max) : std::nullopt;
    // Without a backlight, or with a level that is not finite, the answer is given at once and the
    // bus is not used.
    if (device.isEmpty() || !step) {
        done(false);
        return;
    }
    const QString automatic = QStringLiteral("/org/freedesktop/login1/session/auto");
    if (callerPid == 0) {
        setOnSession(automatic, device, *step, std::move(done));
        return;
    }
    // The session of the process that asked; the helper's own ("auto") when logind does
    // not know it (a helper started by the bus may sit outside every session).
    QDBusMessage find = QDBusMessage::createMethodCall(login1, QStringLiteral("/org/freedesktop/login1"),
                                                       QStringLiteral("org.freedesktop.login1.Manager"),
                                                       QStringLiteral("GetSessionByPID"));
    find << callerPid;
    // Mutable, so that `done` can be moved on to the next call instead of copied.
    call(m_bus, find, [this, automatic, device, s = *step, done = std::move(done)](const QDBusMessage& reply) mutable {
        QString path = automatic;
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1)
            path = reply.arguments().constFirst().value<QDBusObjectPath>().path();
        // An argument that is not an object path converts to an empty one; a call needs a valid
        // path.
        if (path.isEmpty())
            path = automatic;
        setOnSession(path, device, s, std::move(done));
    });
}

void ScreenBrightness::setOnSession(const QString& sessionPath, const QString& device, int step, Done done)
{
    QDBusMessage set = QDBusMessage::createMethodCall(login1, sessionPath, QStringLiteral("org.freedesktop.login1.Session"),
                                                      QStringLiteral("SetBrightness"));
    // logind takes the subsystem, the device's folder name and an unsigned value, hence the cast;
    // deviceStep() never gives a negative step.
    set << QStringLiteral("backlight") << device << uint(step);
    call(m_bus, set, [done = std::move(done)](const QDBusMessage& reply) {
        // Success means that logind accepted the call; the brightness is not read back.
        done(reply.type() == QDBusMessage::ReplyMessage);
    });
}

// ---- keyboard ---------------------------------------------------------------------------

KeyboardBrightness::KeyboardBrightness(QString ledsRoot, QDBusConnection systemBus)
    : m_sysfs(std::move(ledsRoot), SysfsLevel::Kind::keyboardLeds), m_bus(std::move(systemBus))
{
}

// Asks UPower afresh each time, nothing is cached. A maximum of 0 or less is passed on as none, so
// the callers may divide by the value they get.
void KeyboardBrightness::maxStep(std::function<void(std::optional<int>)> reply)
{
    call(m_bus, QDBusMessage::createMethodCall(upower, kbdPath, kbdInterface, QStringLiteral("GetMaxBrightness")),
         [reply = std::move(reply)](const QDBusMessage& r) {
             const std::optional<int> max = intReply(r);
             reply(max && *max > 0 ? max : std::nullopt);
         });
}

// Either source is enough to count as available, though setLevel() goes through UPower alone.
void KeyboardBrightness::isAvailable(std::function<void(bool)> reply)
{
    maxStep([this, reply = std::move(reply)](std::optional<int> max) {
        reply(max.has_value() || m_sysfs.level().has_value());
    });
}

// Two calls in a row, the maximum and then the current step. If either has no usable answer, the
// level comes from sysfs instead.
void KeyboardBrightness::level(std::function<void(std::optional<double>)> reply)
{
    maxStep([this, reply = std::move(reply)](std::optional<int> max) mutable {
        if (!max) {
            reply(m_sysfs.level());
            return;
        }
        call(m_bus, QDBusMessage::createMethodCall(upower, kbdPath, kbdInterface, QStringLiteral("GetBrightness")),
             [this, max, reply = std::move(reply)](const QDBusMessage& r) {
                 const std::optional<int> now = intReply(r);
                 if (!now) {
                     reply(m_sysfs.level());
                     return;
                 }
                 reply(std::clamp(double(*now) / *max, 0.0, 1.0));
             });
    });
}

void KeyboardBrightness::setLevel(double level, Done done)
{
    // deviceStep() would refuse this as well; testing here spares the question to UPower.
    if (!std::isfinite(level)) {
        done(false);
        return;
    }
    maxStep([this, level, done = std::move(done)](std::optional<int> max) mutable {
        const std::optional<int> step = max ? deviceStep(level, *max) : std::nullopt;
        if (!step) {
            done(false);
            return;
        }
        QDBusMessage set = QDBusMessage::createMethodCall(upower, kbdPath, kbdInterface, QStringLiteral("SetBrightness"));
        // Sent as a signed int, the type UPower's method takes, unlike the unsigned value for
        // logind.
        set << *step;
        call(m_bus, set, [done = std::move(done)](const QDBusMessage& r) {
            done(r.type() == QDBusMessage::ReplyMessage);
        });
    });
}

} // namespace tindral::helper
