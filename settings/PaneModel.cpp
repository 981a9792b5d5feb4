/*
 * Links a pane to the settings store: writes go out through the key registry, and reactions come
 * back only through the store's signal, so a change made elsewhere takes the same path as one made
 * here.
 */
#include "PaneModel.h"

#include "platform/Diagnostics.h"
#include "platform/SettingsStore.h"
#include "platform/TypedSettings.h"

#include <utility>

namespace tindral {

PaneModel::PaneModel(QStringList watched, QObject* parent) : QObject(parent), m_watched(std::move(watched))
{
    for (const QString& key : std::as_const(m_watched)) {
        if (!KeyRegistry::shared().find(key))
            diag::warning(QStringLiteral("Settings: no key named ") + key);
        // Starting values are recorded before the signal is connected. An unknown key is kept with
        // an invalid value.
        m_last.insert(key, value(key));
    }
    connect(&SettingsStore::shared(), &SettingsStore::valueChanged, this, &PaneModel::onStoreChanged);
}

PaneModel::~PaneModel() = default;

QVariant PaneModel::value(const QString& key) const
{
    if (const KeyInfo* info = KeyRegistry::shared().find(key))
        return info->readVariant(SettingsStore::shared());
    return {};
}

bool PaneModel::setValue(const QString& key, const QVariant& v)
{
    const KeyInfo* info = KeyRegistry::shared().find(key);
    if (!info)
        return false;
    if (!info->writeVariant(SettingsStore::shared(), v)) {
        diag::failure(QStringLiteral("Settings: could not convert the value for ") + key);
        return false;
    }
    return true;
}

void PaneModel::keyChanged(const QString&, const QVariant&) {}

void PaneModel::onStoreChanged(const QString& key)
{
    if (!m_last.contains(key))
        return;
    const QVariant now = value(key);
    if (now == m_last.value(key))
        return;   // written again with the same value: no change
    // Stored before keyChanged() runs, because an override may write settings and re-enter this
    // function; it then compares against the new value.
    m_last.insert(key, now);
    keyChanged(key, now);
    emit changed();
}

} // namespace tindral
