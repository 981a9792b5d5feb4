#pragma once

#include "platform/DBusInterfaceDescription.h"
#include "platform/Scheduler.h"
#include "platform/SharedInstance.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QMap>
#include <QObject>
#include <functional>
#include <optional>

class QDBusMessage;
class QDBusServiceWatcher;

namespace tindral {

// Client of the helper service (TindralXPCHelper, a program of its own on the session bus):
// accessibility trust, energy use, keyboard and display brightness.
//
// The client binds on its first call (the bus starts the helper then) and forgets the
// binding when the helper leaves the bus, so the next call binds anew and the bus starts a
// fresh helper. Every call is asynchronous with a time-out of its own (a few seconds, not
// the bus's 25 s default), and any failure (no helper, a crash, a time-out, an answer of
// the wrong shape) gives the caller false or nothing. Trust answers are recorded and each
// change, the first answer included, posts "accessibilityAuthorizationChanged".
// Main thread only; replies arrive on later turns of the main loop.
class XPCHelperClient : public QObject, public SharedInstance<XPCHelperClient> {
    Q_OBJECT
public:
    using Reply = std::function<void(bool)>;
    using LevelReply = std::function<void(std::optional<float> level)>;
    using DataReply = std::function<void(std::optional<QByteArray> json)>;

    static inline const QString serviceName = QStringLiteral("com.tindral.app.TindralXPCHelper");
    static inline const QString objectPath = QStringLiteral("/com/tindral/app/TindralXPCHelper");

    explicit XPCHelperClient(QObject* parent = nullptr);
    // A client on a given bus (the tests' private one).
    XPCHelperClient(const QDBusConnection& bus, QObject* parent = nullptr);
    ~XPCHelperClient() override;

    // Whether the helper's session lets it take global keys, without a prompt; false when the
    // call fails. Records the answer.
    virtual void isAccessibilityAuthorized(Reply reply);
    // The same; when untrusted the helper answers after one re-check 0.5 s later.
    virtual void ensureAccessibilityAuthorization(bool promptIfNeeded, Reply reply);
    // Asks the helper to show the desktop's prompt (there is none on Linux); no answer.
    virtual void requestAccessibilityAuthorization();
    // The helper's JSON list of the top consumers; nothing on failure. Any program may own
    // the helper's bus name, so the list is taken only when the connection that answered
    // runs one of `trustedHelperPaths` (its process found by GetConnectionUnixProcessID).
    virtual void topEnergyConsumers(qint64 limit, DataReply reply);
    // The helper programs whose answers are taken: by default the one beside this program.
    void setTrustedHelperPaths(const QStringList& paths) { m_trustedHelpers = paths; }
    QStringList trustedHelperPaths() const { return m_trustedHelpers; }
    // Whether the process `pid` runs one of `trusted` (its /proc executable, resolved).
    static bool runsTrustedProgram(qint64 pid, const QStringList& trusted, const QString& procRoot = QStringLiteral("/proc"));
    virtual void currentKeyboardBrightness(LevelReply reply);
    virtual void setKeyboardBrightness(float level, Reply reply);
    virtual void currentScreenBrightness(LevelReply reply);
    virtual void setScreenBrightness(float level, Reply reply);

    // Makes sure the session bus can start the helper that sits beside this program when it
    // is a copy run from its build folder: writes the user's activation file for it
    // ($XDG_DATA_HOME/dbus-1/services) unless the helper is installed for every user. An
    // installed copy writes none: the bus finds the file installed with it.
    // Returns the file written, empty when none was needed or possible.
    static QString ensureActivationFile(const QString& programDir, const QString& dataHome, const QStringList& dataDirs);

    // The display the helper is to judge trust on: the bus starts the helper with the
    // activation environment it has, which in many sessions holds no DISPLAY. Before its
    // first call the client puts these variables into the bus's activation environment
    // (by default this program's DISPLAY and XAUTHORITY, those that are set); empty: none.
    void setDisplayEnvironment(const QMap<QString, QString>& variables) { m_displayEnvironment = variables; }
    QMap<QString, QString> displayEnvironment() const { return m_displayEnvironment; }
    static QMap<QString, QString> programDisplayEnvironment();

    // Asks for trust now and every `interval` seconds until stopMonitoring(); one loop at a
    // time (a second start replaces the first).
    void startMonitoring(double interval);
    void stopMonitoring();

    // The last recorded answer, none before the first.
    std::optional<bool> recordedAuthorization() const { return m_recorded; }
    // Whether the client is bound to a running helper.
    bool isBound() const { return m_bound; }
    void setCallTimeout(int milliseconds) { m_timeoutMs = milliseconds; }

    // The client's running monitoring work; cancelled and cleared at termination.
    ScheduledWork monitoringTask;

protected:
    // Records an answer; posts "accessibilityAuthorizationChanged" with {"granted": Bool}
    // when it is the first answer or differs from the last.
    void recordAuthorization(bool granted);

private:
    // Sends one call; `done` gets the reply's arguments, or nothing on any failure.
    void call(const QString& method, const QList<QVariant>& args,
              std::function<void(std::optional<QList<QVariant>>)> done);
    void bind();

    QDBusConnection m_bus;
    DBusInterfaceDescription m_interface;
    QDBusServiceWatcher* m_watcher = nullptr;
    bool m_bound = false;
    int m_timeoutMs = 3000;
    std::optional<bool> m_recorded;
    QStringList m_trustedHelpers;
    QMap<QString, QString> m_displayEnvironment;
    bool m_displayEnvironmentSent = false;
};

} // namespace tindral
