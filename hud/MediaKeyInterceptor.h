#pragma once

#include "platform/SharedInstance.h"

#include <QObject>

namespace tindral {

// Takes the volume, brightness and backlight keys away from the desktop while
// "hudReplacement" is on, so that the notch's own indicators replace the system ones.
//
// This first form keeps the on/off state the coordinator drives (with its trust checks);
// the key grabs themselves and the handling of each key join it with the HUD managers.
class MediaKeyInterceptor : public QObject, public SharedInstance<MediaKeyInterceptor> {
    Q_OBJECT
    Q_PROPERTY(bool isIntercepting READ isIntercepting NOTIFY interceptingChanged)
public:
    explicit MediaKeyInterceptor(QObject* parent = nullptr);


    // With "hudReplacement" off: stop(). With interception already on: nothing. Otherwise
    // asks the helper for trust (without a prompt; with one when `promptIfNeeded` and the
    // first answer is no) and starts intercepting when trusted.
    virtual void start(bool promptIfNeeded);
    // Stops intercepting; nothing when not intercepting.
    virtual void stop();

    bool isIntercepting() const { return m_intercepting; }

signals:
    void interceptingChanged();

protected:
    void setIntercepting(bool on);

private:
    bool m_intercepting = false;
};

} // namespace tindral
