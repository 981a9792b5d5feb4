#pragma once

#include "SharedInstance.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>

namespace tindral {

// The desktop's "reduce motion" choice. Linux has no one switch: it is read from the desktop
// portal's settings, GNOME's "enable-animations" being false or KDE's "AnimationDurationFactor"
// being 0; without a portal that answers, motion is not reduced. Asked once, without
// blocking; `changed` follows the portal's SettingChanged.
class ReduceMotion : public QObject, public SharedInstance<ReduceMotion> {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
public:
    explicit ReduceMotion(QObject* parent = nullptr);
    bool enabled() const { return m_gnomeOff || m_kdeOff; }
    void setEnabledForTesting(bool on);
    // Reads the portal and follows its changes (done on construction, except in tests).
    void listenToPortal();

signals:
    void changed();

private slots:
    // The portal's SettingChanged(s namespace, s key, v value). Taken as the whole message:
    // Qt's bus refuses to connect a signal to a slot whose parameter is a variant.
    void onSettingChanged(const QDBusMessage& message);

private:
    void apply(const QString& ns, const QString& key, const QVariant& value);

    bool m_gnomeOff = false;
    bool m_kdeOff = false;
};

} // namespace tindral
