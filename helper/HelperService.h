#pragma once

#include "platform/DBusInterfaceDescription.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QHash>
#include <functional>

namespace tindral::helper {

class EnergySampler;
class KeyboardBrightness;
class ScreenBrightness;

inline const QString serviceName = QStringLiteral("com.tindral.app.TindralXPCHelper");
inline const QString objectPath = QStringLiteral("/com/tindral/app/TindralXPCHelper");

// The helper's one object on the session bus. It serves the methods of the interface
// document it is given, checks each call's signature against it, and answers every call
// that expects a reply exactly once: at once, or later through a delayed reply (the trust
// re-check, the energy list, everything that asks logind or UPower).
//
// Only callers of the helper's own user are served: any other gets "AccessDenied".
class HelperService : public QDBusVirtualObject {
    Q_OBJECT
public:
    struct Backends {
        std::function<bool()> trusted;
        EnergySampler* energy = nullptr;
        ScreenBrightness* screen = nullptr;
        KeyboardBrightness* keyboard = nullptr;
        // Runs work later on this thread (the 0.5 s trust re-check).
        std::function<void(int milliseconds, std::function<void()> work)> after;
    };

    HelperService(const QString& interfaceDocument, Backends backends, QObject* parent = nullptr);

    const DBusInterfaceDescription& description() const { return m_description; }

    // The user id a caller must have; the helper's own unless a test says otherwise.
    void setAllowedUid(uint uid) { m_allowedUid = uid; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
    QString introspect(const QString& path) const override;

private:
    bool callerAllowed(const QDBusMessage& message, const QDBusConnection& connection);
    void dispatch(const QString& method, const QDBusMessage& message, const QDBusConnection& connection);

    DBusInterfaceDescription m_description;
    Backends m_backends;
    uint m_allowedUid;
    QHash<QString, uint> m_callerUids;   // unique bus name → user id
};

} // namespace tindral::helper
