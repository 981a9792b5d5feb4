#pragma once

#include <QObject>

class QDBusConnection;

namespace tindral {

// Reports the session's screen lock. The Linux back end listens on D-Bus to the screen
// savers of the common desktops ("ActiveChanged" of org.freedesktop.ScreenSaver and
// org.gnome.ScreenSaver on the session bus) and to logind's Lock and Unlock signals of
// this session on the system bus. Repeated reports of the same state are folded.
class ScreenLockMonitor : public QObject {
    Q_OBJECT
public:
    explicit ScreenLockMonitor(QObject* parent = nullptr) : QObject(parent) {}

    bool isLocked() const { return m_locked; }

    // Feeds a lock state (back ends and tests).
    void report(bool locked);

signals:
    void screenLocked();
    void screenUnlocked();

private:
    bool m_locked = false;
};

class DBusScreenLockMonitor : public ScreenLockMonitor {
    Q_OBJECT
public:
    explicit DBusScreenLockMonitor(QObject* parent = nullptr);
    // On the given buses; `sessionPath` is logind's object of this session (empty: no logind
    // signals are followed).
    DBusScreenLockMonitor(const QDBusConnection& sessionBus, const QDBusConnection& systemBus, const QString& sessionPath,
                          QObject* parent = nullptr);

private:
    void listen(QDBusConnection session, QDBusConnection system, const QString& sessionPath);

private slots:
    void onActiveChanged(bool active);
    void onLock();
    void onUnlock();
};

} // namespace tindral
