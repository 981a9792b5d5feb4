#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// What the analytics page shows while it is a plain list: the current provider's setup state,
// its headline values and live count. Counts itself a viewer of the store while shown.
class AnalyticsPlaceholderModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString setupText READ setupText NOTIFY changed)
    Q_PROPERTY(QStringList lines READ lines NOTIFY changed)
    Q_PROPERTY(QString liveText READ liveText NOTIFY changed)
public:
    explicit AnalyticsPlaceholderModel(QObject* parent = nullptr);
    ~AnalyticsPlaceholderModel() override;

    QString title() const;
    QString setupText() const;
    QStringList lines() const;
    QString liveText() const;

    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();

signals:
    void changed();

private:
    bool m_viewing = false;
};

} // namespace tindral
