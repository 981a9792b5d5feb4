#pragma once

#include "shell/LiveActivityState.h"

#include <QtQml/qqmlregistration.h>

namespace tindral {

// The closed notch's banner activity: the live message's text.
class MessageLiveActivityState : public LiveActivityState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text NOTIFY changed)
public:
    explicit MessageLiveActivityState(QObject* parent = nullptr);

    QString text() const { return m_text; }
    void refresh() override;

private:
    QString m_text;
};

class FeatureRegistry;
void registerMessagesFeature(FeatureRegistry& registry);

} // namespace tindral
