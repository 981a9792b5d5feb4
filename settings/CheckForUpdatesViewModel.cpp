/*
 * Mirrors an updater's ability to check into one bool that changes only in follow(), which runs
 * once when an updater is set and again on each of its change signals.
 */
#include "CheckForUpdatesViewModel.h"

#include "UpdateController.h"

namespace tindral {

CheckForUpdatesViewModel::CheckForUpdatesViewModel(QObject* parent) : QObject(parent) {}

CheckForUpdatesViewModel::CheckForUpdatesViewModel(UpdateController* updater, QObject* parent) : QObject(parent)
{
    setUpdater(updater);
}

QObject* CheckForUpdatesViewModel::updater() const
{
    return m_updater;
}

void CheckForUpdatesViewModel::setUpdater(QObject* object)
{
    auto* updater = qobject_cast<UpdateController*>(object);
    if (updater == m_updater)
        return;
    // Otherwise the previous updater would go on calling follow().
    disconnect(m_observation);
    m_updater = updater;
    if (updater)
        m_observation = connect(updater, &UpdateController::canCheckForUpdatesChanged, this,
                                &CheckForUpdatesViewModel::follow);
    // With no updater the value falls to false here, before updaterChanged sends listeners to
    // look.
    follow();
    emit updaterChanged();
}

void CheckForUpdatesViewModel::follow()
{
    const bool can = m_updater && m_updater->canCheckForUpdates();
    if (can == m_canCheckForUpdates)
        return;
    m_canCheckForUpdates = can;
    emit canCheckForUpdatesChanged();
}

} // namespace tindral
