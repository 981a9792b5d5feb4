/*
 * Picks the calendar back end when the shared store is created: an exact "vdir" or "eds"
 * preference decides, and other text leaves the choice to whether the database's registry is on
 * the session bus.
 */
#include "CalendarStore.h"

#include "EdsCalendarStore.h"
#include "SettingsStore.h"
#include "VdirCalendarStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

namespace tindral {

CalendarStore::Backend CalendarStore::chooseBackend(const QString& preference, bool registryPresent)
{
    if (preference == QLatin1String("vdir"))
        return Backend::vdir;
    if (preference == QLatin1String("eds"))
        return Backend::eds;
    return registryPresent ? Backend::eds : Backend::vdir;
}

bool CalendarStore::registryPresent()
{
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    // A failed query reads as false, which leads to the folders.
    return bus && bus->isServiceRegistered(EdsCalendarStore::registryBusName()).value();
}

CalendarStore* CalendarStore::createShared()
{
    const QString preference = SettingsStore::shared().stringPreference(QStringLiteral("calendarBackend"));
    // The bus is asked only when no preference decides.
    const bool decided = preference == QLatin1String("vdir") || preference == QLatin1String("eds");
    // With a decided preference, chooseBackend returns before it looks at the false passed here.
    if (chooseBackend(preference, !decided && registryPresent()) == Backend::eds)
        return new EdsCalendarStore();
    return new VdirCalendarStore(VdirCalendarStore::defaultRoot(), VdirCalendarStore::defaultContactsRoot());
}

} // namespace tindral
