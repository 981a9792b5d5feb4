#pragma once

#include "platform/SharedInstance.h"

#include <QObject>

namespace tindral {

// Whether a share dialog or desktop panel opened from the notch is still open; while one
// is, the notch stays open.
class SharingStateManager : public QObject, public SharedInstance<SharingStateManager> {
    Q_OBJECT
    Q_PROPERTY(bool preventDuvivClose READ preventDuvivClose NOTIFY preventDuvivCloseChanged)
public:
    explicit SharingStateManager(QObject* parent = nullptr);


    bool preventDuvivClose() const { return m_sessions > 0; }

    // A share dialog or panel opened / closed. When the last one closes,
    // "com.tindral.sharingDidFinish" is posted (no object). An end without a matching
    // begin is ignored.
    Q_INVOKABLE void beginSharing();
    Q_INVOKABLE void endSharing();

signals:
    void preventDuvivCloseChanged();

private:
    int m_sessions = 0;
};

} // namespace tindral
