#include "BrightnessManager.h"

#include "platform/Diagnostics.h"
#include "platform/Scheduler.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <algorithm>
#include <cmath>

namespace tindral {

namespace {


QString readLine(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readLine(64)).trimmed();
}

int typeRank(const QString& type)
{
    if (type == QLatin1String("firmware"))
        return 0;
    if (type == QLatin1String("platform"))
        return 1;
    if (type == QLatin1String("raw"))
        return 2;
    return 3;
}

} // namespace

// ---- Linux backlight -------------------------------------------------------------------

LogindBacklight::LogindBacklight(QString sysfsRoot) : m_root(std::move(sysfsRoot)) {}

QString LogindBacklight::deviceName() const
{
    const QStringList names = QDir(m_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    QString best;
    int bestRank = 4;
    for (const QString& name : names) {
        const int rank = typeRank(readLine(m_root + QLatin1Char('/') + name + QStringLiteral("/type")));
        if (rank < bestRank) {
            best = name;
            bestRank = rank;
        }
    }
    return best;
}

std::optional<float> LogindBacklight::level() const
{
    const QString name = deviceName();
    if (name.isEmpty())
        return std::nullopt;
    const QString dir = m_root + QLatin1Char('/') + name;
    bool okMax = false;
    bool okNow = false;
    const double max = readLine(dir + QStringLiteral("/max_brightness")).toDouble(&okMax);
    const double now = readLine(dir + QStringLiteral("/brightness")).toDouble(&okNow);
    if (!okMax || !okNow || max <= 0)
        return std::nullopt;
    return float(std::clamp(now / max, 0.0, 1.0));
}

void LogindBacklight::setLevel(float level, std::function<void(bool)> done)
{
    const QString name = deviceName();
    bool okMax = false;
    const double max = name.isEmpty() ? 0 : readLine(m_root + QLatin1Char('/') + name + QStringLiteral("/max_brightness"))
                                               .toDouble(&okMax);
    if (name.isEmpty() || !okMax || max <= 0) {
        diag::component(QStringLiteral("BrightnessManager"), QStringLiteral("no display backlight to set"));
        Scheduler::shared().soon([done = std::move(done)] { done(false); });
        return;
    }
    const uint value = uint(std::lround(double(std::clamp(level, 0.0f, 1.0f)) * max));
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1/session/auto"),
        QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("SetBrightness"));
    call << QStringLiteral("backlight") << name << value;
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [done = std::move(done)](QDBusPendingCallWatcher* w) {
                         const QDBusPendingReply<> reply = *w;
                         if (reply.isError())
                             diag::component(QStringLiteral("BrightnessManager"),
                                             QStringLiteral("setting the backlight failed: ") + reply.error().message());
                         done(!reply.isError());
                         w->deleteLater();
                     });
}

// ---- service --------------------------------------------------------------------------

BrightnessManager::BrightnessManager(std::unique_ptr<DisplayBacklight> backlight, QObject* parent)
    : QObject(parent), m_backlight(backlight ? std::move(backlight) : std::make_unique<LogindBacklight>())
{
    m_brightness = m_backlight->level().value_or(0);
}

BrightnessManager::~BrightnessManager() = default;

void BrightnessManager::setBrightness(float level)
{
    const float v = std::isfinite(level) ? std::clamp(level, 0.0f, 1.0f) : 0.0f;
    QPointer<BrightnessManager> self(this);
    m_backlight->setLevel(v, [self, v](bool ok) {
        if (!self)
            return;
        if (ok) {
            self->m_brightness = v;
            self->m_lastChange = Scheduler::shared().wallNow();
            emit self->changed();
        } else {
            Scheduler::shared().soon([self] {
                if (self)
                    self->refresh();
            });
        }
    });
}

void BrightnessManager::refresh()
{
    const std::optional<float> level = m_backlight->level();
    if (!level || *level == m_brightness)
        return;
    m_brightness = *level;
    emit changed();
}

} // namespace tindral
