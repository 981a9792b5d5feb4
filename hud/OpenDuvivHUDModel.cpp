/*
 * Turns a level's kind, number and icon into what an indicator draws. Each setter stores one input
 * and emits changed() only on a difference; the getters work their results out afresh from those
 * inputs on every read, so no derived value can go stale.
 */
#include "OpenDuvivHUDModel.h"

#include "hud/LevelIndicators.h"

#include <algorithm>
#include <cmath>

namespace tindral {

OpenDuvivHUDModel::OpenDuvivHUDModel(QObject* parent) : QObject(parent) {}

void OpenDuvivHUDModel::setType(const QString& type)
{
    if (type == m_type)
        return;
    m_type = type;
    emit changed();
}

void OpenDuvivHUDModel::setValue(double value)
{
    // NaN differs even from itself, so setting it emits every time.
    if (value == m_value)
        return;
    m_value = value;
    emit changed();
}

void OpenDuvivHUDModel::setIcon(const QString& icon)
{
    if (icon == m_icon)
        return;
    m_icon = icon;
    emit changed();
}

void OpenDuvivHUDModel::setShowPercentage(bool on)
{
    if (on == m_showPercentage)
        return;
    m_showPercentage = on;
    emit changed();
}

QString OpenDuvivHUDModel::symbol() const
{
    const SneakContentType kind = sneakContentTypeNamed(m_type).value_or(SneakContentType::music);
    return levels::drawnName(levels::symbol(levels::Form::openHUD, kind, m_value, m_icon));
}

double OpenDuvivHUDModel::barFill() const
{
    // Clamping alone would show infinity as a full bar and let NaN through; finite levels such as
    // 1.4 end at 1.
    if (!std::isfinite(m_value))
        return 0;
    return std::clamp(m_value, 0.0, 1.0);
}

QString OpenDuvivHUDModel::percentageText() const
{
    return levels::percentageText(m_value);
}

QString OpenDuvivHUDModel::micText() const
{
    return levels::micText(levels::Form::openHUD, m_value);
}

} // namespace tindral
