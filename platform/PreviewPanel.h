#pragma once

#include "SharedInstance.h"

#include <QList>
#include <QObject>
#include <QUrl>

namespace tindral {

// The file preview panel: one window for the whole application that shows a list of
// locations, one at a time, and steps through them itself (arrow keys); Space or Escape
// closes it. Linux back end: our own Qt Quick window (QuickPreviewPanel); tests install a
// fake. Main thread only.
class PreviewPanel : public QObject, public SharedInstance<PreviewPanel> {
    Q_OBJECT
public:
    using QObject::QObject;

    // Shows `urls` on the one at `current` (opening the window when it is closed).
    virtual void show(const QList<QUrl>& urls, int current) = 0;
    virtual void close() = 0;
    virtual bool isVisible() const = 0;

    static PreviewPanel* createShared();

signals:
    // Sent by the panel that is about to close (the sender is that panel).
    void willClose();
    // The panel moved to another of its locations.
    void currentChanged(int index);
};

} // namespace tindral
