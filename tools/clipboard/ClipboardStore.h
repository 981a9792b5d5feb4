#pragma once

#include "platform/Scheduler.h"
#include "platform/SharedInstance.h"

#include <QObject>

namespace tindral {

// The clipboard history. This first form owns the pasteboard poll timer that start-up
// starts; reading the clipboard into the history joins it later.
class ClipboardStore : public QObject, public SharedInstance<ClipboardStore> {
    Q_OBJECT
public:
    explicit ClipboardStore(QObject* parent = nullptr);


    // Starts polling every 0.5 s (tolerance 0.2 s); nothing when already polling.
    void start();
    bool isPolling() const { return m_pollTimer.isActive(); }

private:
    void poll();
    ScheduledWork m_pollTimer;
};

} // namespace tindral
