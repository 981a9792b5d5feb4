#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace tindral {

class UpdateController;

// Whether the "Check for Updates…" button can start a check: false when it is made, then the
// updater's own value at once and each new value after it, for as long as it lives. Each
// place that shows the button (the About pane's toolbar, the tray menu) makes its own.
//   CheckForUpdatesViewModel { id: checks; updater: pane.updater }   enabled: checks.canCheckForUpdates
class CheckForUpdatesViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // An UpdateController; any other object counts as none.
    Q_PROPERTY(QObject* updater READ updater WRITE setUpdater NOTIFY updaterChanged)
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
public:
    explicit CheckForUpdatesViewModel(QObject* parent = nullptr);
    explicit CheckForUpdatesViewModel(UpdateController* updater, QObject* parent = nullptr);

    QObject* updater() const;
    void setUpdater(QObject* updater);
    bool canCheckForUpdates() const { return m_canCheckForUpdates; }

signals:
    void updaterChanged();
    void canCheckForUpdatesChanged();

private:
    void follow();   // takes the updater's value

    QPointer<UpdateController> m_updater;
    QMetaObject::Connection m_observation;
    bool m_canCheckForUpdates = false;
};

} // namespace tindral
