#pragma once

#include "platform/SharedInstance.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace tindral {

// Which displays show a full-screen window that hides the closed notch: display UUID
// string → hides. A display has an entry while it shows a full-screen window. This first
// form holds the published map; the window watching fills it in later.
class FullscreenMediaDetector : public QObject, public SharedInstance<FullscreenMediaDetector> {
    Q_OBJECT
    Q_PROPERTY(QVariantMap fullscreenStatus READ fullscreenStatusVariant NOTIFY fullscreenStatusChanged)
public:
    explicit FullscreenMediaDetector(QObject* parent = nullptr);


    const QMap<QString, bool>& fullscreenStatus() const { return m_status; }
    // Replaces the map; signals even when equal (the map is replaced on every change of
    // the desktop's set of full-screen windows).
    void setFullscreenStatus(const QMap<QString, bool>& status);

    QVariantMap fullscreenStatusVariant() const;

signals:
    void fullscreenStatusChanged();

private:
    QMap<QString, bool> m_status;
};

} // namespace tindral
