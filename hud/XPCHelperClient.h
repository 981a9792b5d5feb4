#pragma once

#include "platform/Scheduler.h"
#include "platform/SharedInstance.h"

#include <QObject>
#include <functional>
#include <optional>

namespace tindral {

// Client of the helper process that answers what the application itself cannot:
// accessibility trust, energy use, keyboard and display brightness.
//
// This first form answers only the trust questions. Under X11 no trust stands between a
// client and the keyboard (any client may grab keys), so the answer is always yes; it is
// delivered on a later turn of the main loop, as the helper's replies will be.
class XPCHelperClient : public QObject, public SharedInstance<XPCHelperClient> {
    Q_OBJECT
public:
    using Reply = std::function<void(bool granted)>;

    explicit XPCHelperClient(QObject* parent = nullptr);


    // Whether the application is trusted for accessibility, without a prompt; false when the
    // call fails. Records the answer.
    virtual void isAccessibilityAuthorized(Reply reply);
    // The same, letting the helper show the desktop's prompt when `promptIfNeeded`.
    virtual void ensureAccessibilityAuthorization(bool promptIfNeeded, Reply reply);

    // The last recorded answer, none before the first.
    std::optional<bool> recordedAuthorization() const { return m_recorded; }

    // The client's running monitoring work; cancelled and cleared at termination.
    ScheduledWork monitoringTask;

protected:
    // Records an answer; posts "accessibilityAuthorizationChanged" with {"granted": Bool}
    // when it is the first answer or differs from the last.
    void recordAuthorization(bool granted);

private:
    std::optional<bool> m_recorded;
};

} // namespace tindral
