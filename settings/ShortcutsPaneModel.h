#pragma once

#include "platform/KeyboardShortcuts.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The Shortcuts pane's words that name keys: the footer under the launcher's rows names the
// in-panel search key as it is in force ("focusDuvivSearch"), the same text the search tab's
// badge shows.
class ShortcutsPaneModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString launcherFooter READ launcherFooter NOTIFY changed)
public:
    explicit ShortcutsPaneModel(QObject* parent = nullptr);
    explicit ShortcutsPaneModel(KeyboardShortcuts& service, QObject* parent = nullptr);

    QString launcherFooter() const;

signals:
    void changed();

private:
    QPointer<KeyboardShortcuts> m_service;
};

} // namespace tindral
