#pragma once

#include "platform/SharedInstance.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUuid>
#include <optional>

namespace tindral {

// The banner on show in the closed notch.
struct LiveMessage {
    QUuid id = QUuid::createUuid();
    QString text;
    QDateTime startedAt;
    std::optional<QDateTime> endsAt;   // none: until stopped
    bool operator==(const LiveMessage&) const = default;
};

// The banner messages. This first form holds the live banner; composing, effects and
// expiry join it later.
class MessageStore : public QObject, public SharedInstance<MessageStore> {
    Q_OBJECT
    Q_PROPERTY(bool hasLive READ hasLive NOTIFY liveChanged)
    Q_PROPERTY(QString liveText READ liveText NOTIFY liveChanged)
public:
    explicit MessageStore(QObject* parent = nullptr);


    const std::optional<LiveMessage>& live() const { return m_live; }
    void setLive(const std::optional<LiveMessage>& live);
    bool hasLive() const { return m_live.has_value(); }
    QString liveText() const { return m_live ? m_live->text : QString(); }

signals:
    void liveChanged();

private:
    std::optional<LiveMessage> m_live;
};

} // namespace tindral
