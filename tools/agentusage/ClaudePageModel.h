#pragma once

// The usage page's state: what the store knows of the agent's folder, in the page's words.

#include "tools/agentusage/ClaudeStatsStore.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tindral {

class ClaudePageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString accessName READ accessName NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString todayText READ todayText NOTIFY changed)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY changed)
public:
    // `store` nullptr: the shared store.
    explicit ClaudePageModel(QObject* parent = nullptr);
    ClaudePageModel(ClaudeStatsStore* store, QObject* parent);
    ~ClaudePageModel() override;

    // "unknown", "granted", "needsFolder", "notInstalled".
    QString accessName() const;
    QString statusText() const;
    // "1.2M tokens · 14 prompts · 3 sessions · $1.20" for today; empty before the first scan.
    QString todayText() const;
    bool isScanning() const;

    // The page came on screen or left it: the store counts it as a viewer.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();
    Q_INVOKABLE void chooseFolder();

signals:
    void changed();

private:
    ClaudeStatsStore& store() const;
    QPointer<ClaudeStatsStore> m_store;
    bool m_viewing = false;
};

} // namespace tindral
