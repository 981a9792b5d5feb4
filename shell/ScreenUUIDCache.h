#pragma once

#include "platform/ScreenInfo.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

namespace tindral {

// The display's identity as upper-case UUID text (8-4-4-4-12 hexadecimal digits), derived
// from its EDID manufacturer, model and serial number, or from the connector name where the
// display has no serial number. It is the same after re-plugging the display and whatever
// order the displays are listed in. None when there is nothing to name the display by.
std::optional<QString> displayUUID(const ScreenDescription& screen);

// Display UUID → display, rebuilt from the shared ScreenProvider whenever it announces a
// change. Main thread only.
class ScreenUUIDCache : public QObject {
    Q_OBJECT
public:
    static ScreenUUIDCache& shared();

    // The display of `uuid` as of the last rebuild. A lookup never rebuilds for a miss; it
    // only catches up with a change the provider has already announced (or a provider that
    // was swapped), so a display attached since stays unknown until it is announced.
    std::optional<ScreenDescription> screen(const QString& uuid) const;

    // Rebuilds from the current list: later displays with the same UUID replace earlier
    // ones; displays without a UUID are left out.
    void rebuild();

    // Forgets everything and starts over from the current shared provider.
    void resetForTesting();

private:
    ScreenUUIDCache();
    void attachIfNeeded();
    void catchUp();

    QHash<QString, ScreenDescription> m_cache;
    QPointer<ScreenProvider> m_provider;
    QMetaObject::Connection m_connection;
    quint64 m_builtGeneration = 0;
};

// ScreenUUIDCache::shared().screen(uuid).
std::optional<ScreenDescription> screenWithUUID(const QString& uuid);

} // namespace tindral
