#pragma once

#include <QObject>
#include <QString>

namespace tindral {

// One running instance per login session: the first start owns a well-known name on the
// session bus; a later start finds it taken and asks the owner to come forward. The bus
// gives the name to exactly one of several simultaneous starts.
class SessionInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.tindral.Tindral")
public:
    enum class Claim {
        owned,            // this process is the instance
        alreadyRunning,   // another process owns the name
        noBus,            // no session bus: nothing can be checked, the start goes on
    };

    static inline const QString kServiceName = QStringLiteral("com.tindral.Tindral");
    static inline const QString kObjectPath = QStringLiteral("/com/tindral/Tindral");

    explicit SessionInstance(QString serviceName = kServiceName, QObject* parent = nullptr);
    ~SessionInstance() override;

    Claim claim();
    // Asks the owner to bring itself forward; false when it did not answer.
    bool activateRunning(int timeoutMs = 5000) const;
    // Gives the name up (before a restart starts the next instance).
    void release();

    // The instance owned by this process, if any.
    static SessionInstance* current();

public slots:
    // Called over the bus by a second start.
    Q_SCRIPTABLE void Activate();

signals:
    void activationRequested();

private:
    QString m_serviceName;
    bool m_owned = false;
    bool m_objectRegistered = false;
};

} // namespace tindral
