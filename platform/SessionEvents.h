#pragma once

#include "platform/SharedInstance.h"

#include <QObject>
#include <QString>

class QDBusConnection;

namespace tindral {

class ScreenLockMonitor;

// When the user stops and starts using this session: the machine going to sleep and waking,
// the session switched away and back, the screen locked and unlocked (a screen saver that
// blanks the screens counts as locked). Each signal is emitted once per change.
//
// The application's instance (`createShared`) listens on D-Bus: logind's
// `PrepareForSleep(true/false)` of the manager, the `Active` property of this session and the
// screen lock monitor's reports. Tests use the base class and `report`. Main thread only.
class SessionEvents : public QObject, public SharedInstance<SessionEvents> {
    Q_OBJECT
public:
    enum class Event { sleeping, woke, sessionInactive, sessionActive, locked, unlocked };

    using QObject::QObject;
    ~SessionEvents() override = default;

    static SessionEvents* createShared();

    // Feeds an event (back ends and tests).
    void report(Event event);

signals:
    void sleeping();
    void woke();
    void sessionInactive();
    void sessionActive();
    void locked();
    void unlocked();
};

// logind on `systemBus` (this session: `sessionId`, else $XDG_SESSION_ID, else the session
// of this process) and the screen savers on `sessionBus`, through a screen lock monitor on
// the same buses.
class DBusSessionEvents : public SessionEvents {
    Q_OBJECT
public:
    DBusSessionEvents(const QDBusConnection& systemBus, const QDBusConnection& sessionBus,
                      const QString& sessionId = {}, QObject* parent = nullptr);
    // The session's object path, empty when it was not found.
    QString sessionPath() const { return m_sessionPath; }

private slots:
    void onPrepareForSleep(bool starting);
    void onSessionProperties(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    void readActive();
    void setActive(bool active);

    QString m_sessionPath;
    QString m_systemBusName;
    bool m_active = true;
    ScreenLockMonitor* m_lock = nullptr;
};

// logind's object path of a session: `sessionId` when given, else $XDG_SESSION_ID, else the
// session of this process; empty when logind does not know it.
QString logindSessionPath(const QDBusConnection& systemBus, const QString& sessionId = {});

} // namespace tindral
