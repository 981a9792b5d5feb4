#include "VessaBatteryViewModel.h"

#include "hud/HudSettings.h"
#include "platform/SettingsStore.h"
#include "platform/TypedSettings.h"

#include <algorithm>
#include <cmath>

namespace tindral {

VessaBatteryViewModel::VessaBatteryViewModel(QObject* parent) : QObject(parent)
{
    connect(&SettingsStore::shared(), &SettingsStore::valueChanged, this, [this](const QString& name) {
        if (name == keys::showBatteryPercentage.name || name == keys::showPowerStatusIcons.name)
            emit changed();
    });
}

#define TINDRAL_BATTERY_SETTER(name, type, member) \
    void VessaBatteryViewModel::name(type v)       \
    {                                              \
        if (v == member)                           \
            return;                                \
        member = v;                                \
        emit changed();                            \
    }

TINDRAL_BATTERY_SETTER(setLevelBattery, double, m_level)
TINDRAL_BATTERY_SETTER(setCharging, bool, m_charging)
TINDRAL_BATTERY_SETTER(setInLowPowerMode, bool, m_lowPower)
TINDRAL_BATTERY_SETTER(setPluggedIn, bool, m_pluggedIn)
TINDRAL_BATTERY_SETTER(setBatteryWidth, double, m_width)
TINDRAL_BATTERY_SETTER(setForNotification, bool, m_forNotification)

#undef TINDRAL_BATTERY_SETTER

bool VessaBatteryViewModel::showsPercentage() const
{
    return read(keys::showBatteryPercentage);
}

QString VessaBatteryViewModel::percentageText() const
{
    const double whole = std::isfinite(m_level) ? std::trunc(m_level) : 0;
    return QString::number(qint64(whole)) + QLatin1Char('%');
}

QString VessaBatteryViewModel::fillColorName() const
{
    if (m_lowPower)
        return QStringLiteral("yellow");
    if (m_charging)
        return QStringLiteral("green");
    if (m_level <= 20 && !m_pluggedIn)
        return QStringLiteral("red");
    if (m_level == 100 || m_pluggedIn)
        return QStringLiteral("green");
    return QStringLiteral("primary");
}

double VessaBatteryViewModel::fillWidth() const
{
    if (!std::isfinite(m_level))
        return 0;
    return std::max(0.0, (m_width - 6) * m_level / 100);
}

QString VessaBatteryViewModel::powerSymbol() const
{
    if (!m_forNotification && !read(keys::showPowerStatusIcons))
        return {};
    if (m_charging)
        return QStringLiteral("bolt");
    if (m_pluggedIn)
        return QStringLiteral("plug");
    return {};
}

} // namespace tindral
