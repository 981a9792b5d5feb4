#pragma once

#include "platform/KeyboardShortcuts.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// What a shortcut recorder row says about its combination: nothing while it works, else
// who already has it (another of the application's shortcuts, or another application that
// holds the key on the X server).
class ShortcutStatus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
public:
    explicit ShortcutStatus(QObject* parent = nullptr);
    explicit ShortcutStatus(KeyboardShortcuts& service, QObject* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& name);
    QString notice() const;

signals:
    void changed();

private:
    KeyboardShortcuts& service() const;
    void attach();

    QPointer<KeyboardShortcuts> m_service;   // null: the shared service
    QString m_name;
    QMetaObject::Connection m_combination;
    QMetaObject::Connection m_enabled;
};

} // namespace tindral
