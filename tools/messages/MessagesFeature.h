#pragma once

#include "tools/messages/MessageStore.h"

#include <QDateTime>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The closed notch's banner: the live message as the dot matrix draws it. The text is the
// user's own or the settings file's, shown on one line as plain text.
class MessageLiveActivityModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasLive READ hasLive NOTIFY changed)
    Q_PROPERTY(QString liveId READ liveId NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QString effect READ effect NOTIFY changed)
    Q_PROPERTY(int speed READ speed NOTIFY changed)
    Q_PROPERTY(QDateTime startedAt READ startedAt NOTIFY changed)
public:
    explicit MessageLiveActivityModel(QObject* parent = nullptr);

    bool hasLive() const { return m_live.has_value(); }
    QString liveId() const { return m_live ? m_live->id.toString(QUuid::WithoutBraces) : QString(); }
    QString text() const;
    QString effect() const { return m_live ? messageEffectRawValue(m_live->effect) : QString(); }
    int speed() const { return m_live ? int(m_live->speed) : 1; }
    QDateTime startedAt() const { return m_live ? m_live->startedAt : QDateTime(); }
    // The banner's dot pitch for a strip `height` high.
    Q_INVOKABLE double pitchFor(double height) const;

signals:
    void changed();

private:
    void refresh();
    std::optional<LiveMessage> m_live;
};

class FeatureRegistry;
void registerMessagesFeature(FeatureRegistry& registry);

} // namespace tindral
