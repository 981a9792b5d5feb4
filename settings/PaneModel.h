#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>

namespace tindral {

class SettingsStore;

// What every settings pane model shares: typed settings keys read and written by name
// (the key registry), and the pane's reaction to real changes of the keys it watches.
// A key's value when the model is made is its starting point: nothing reacts to it, so a
// pane that appears announces nothing; every later change of a watched key (from the pane
// or from anywhere else) reaches keyChanged() once, with the new value.
class PaneModel : public QObject {
    Q_OBJECT
public:
    explicit PaneModel(QStringList watched, QObject* parent = nullptr);
    ~PaneModel() override;

    // The key's value as QML sees it (enums as their raw value); invalid for unknown keys.
    Q_INVOKABLE QVariant value(const QString& key) const;
    // Writes a key; false when the key is unknown or the value does not convert.
    Q_INVOKABLE bool setValue(const QString& key, const QVariant& value);

signals:
    // Any watched key changed (the models' properties notify through it).
    void changed();

protected:
    // A watched key took a new value (after it was written).
    virtual void keyChanged(const QString& key, const QVariant& value);
    bool boolValue(const QString& key) const { return value(key).toBool(); }
    double doubleValue(const QString& key) const { return value(key).toDouble(); }
    QString stringValue(const QString& key) const { return value(key).toString(); }

private:
    void onStoreChanged(const QString& key);

    QStringList m_watched;
    QHash<QString, QVariant> m_last;
};

} // namespace tindral
