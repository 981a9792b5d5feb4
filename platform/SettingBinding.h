#pragma once

#include "TypedSettings.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// A two-way binding between QML and one settings key:
//   Setting { id: hover; key: "minimumHoverDuration" }   ... hover.value = 0.5
// `value` follows every change of the key, whoever makes it.
class SettingBinding : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY keyChanged)
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(bool known READ known NOTIFY keyChanged)
    QML_NAMED_ELEMENT(Setting)
public:
    explicit SettingBinding(QObject* parent = nullptr);
    explicit SettingBinding(const QString& key, SettingsStore* store, QObject* parent = nullptr);

    QString key() const { return m_key; }
    void setKey(const QString& key);
    QVariant value() const;
    void setValue(const QVariant& value);
    bool known() const;

signals:
    void keyChanged();
    void valueChanged();

private:
    SettingsStore& store() const;
    QString m_key;
    SettingsStore* m_store = nullptr;
    QMetaObject::Connection m_connection;
};

} // namespace tindral
