#pragma once

#include "platform/SharedInstance.h"

#include <QDBusConnection>
#include <QObject>
#include <QSet>
#include <QString>

namespace tindral {

class MediaPlayerBus;

// Tells when applications may have started or quit, so that whoever follows one asks the
// application registry again then, and never on a timer. This base only carries the signal
// (tests emit it); the session's instance listens to the bus.
class ApplicationEvents : public QObject, public SharedInstance<ApplicationEvents> {
    Q_OBJECT
public:
    using QObject::QObject;
    static ApplicationEvents* createShared();

signals:
    // An application may have started or quit.
    void changed();
};

// The session's application events: a media player joining or leaving the session bus
// (MPRIS), and a desktop launcher's application unit ("app-….scope" or "app-….service")
// appearing or going in the user's service manager. Nothing is polled.
class SessionApplicationEvents : public ApplicationEvents {
    Q_OBJECT
public:
    // `players` nullptr: MediaPlayerBus::shared().
    SessionApplicationEvents(const QDBusConnection& bus, MediaPlayerBus* players, QObject* parent = nullptr);

public slots:   // the bus reaches public slots only
    void onUnitChanged(const QString& unit);

private:
    void playersChanged();
    MediaPlayerBus* m_players;
    QSet<QString> m_busNames;
};

} // namespace tindral
