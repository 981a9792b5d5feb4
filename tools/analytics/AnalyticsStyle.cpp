/*
 * Supplies the provider colours of the analytics views and tells them when the accent may differ.
 * Each lookup ends in providerColor. accent() reads the setting afresh on every call, so the
 * constructor's signal is what makes bound views ask again.
 */
#include "AnalyticsStyle.h"

#include "AnalyticsSettings.h"

namespace tindral {

AnalyticsStyle::AnalyticsStyle(QObject* parent) : QObject(parent)
{
    connect(&SettingsStore::shared(), &SettingsStore::valueChanged, this, [this](const QString& name) {
        if (name == keys::analyticsProvider.name)
            emit accentChanged();
    });
}

QColor AnalyticsStyle::providerColor(AnalyticsProvider provider)
{
    switch (provider) {
    case AnalyticsProvider::datafast:
        return QColor::fromRgbF(0.98f, 0.42f, 0.27f);
    case AnalyticsProvider::ga4:
        return QColor::fromRgbF(0.98f, 0.67f, 0.0f);
    case AnalyticsProvider::searchConsole:
        return QColor::fromRgbF(0.32f, 0.56f, 0.98f);
    }
    // Reached only by a value without a case above; the result is an invalid QColor.
    return {};
}

QColor AnalyticsStyle::colorOf(const QString& providerRaw) const
{
    return providerColor(analytics::providerOrDefault(providerRaw));
}

QColor AnalyticsStyle::accent() const
{
    return providerColor(analytics::providerOrDefault(read(keys::analyticsProvider)));
}

} // namespace tindral
