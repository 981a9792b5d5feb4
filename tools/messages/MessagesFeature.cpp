#include "MessagesFeature.h"

#include "shell/FeatureRegistry.h"
// Its keys are known by name from the start (QML bindings, the settings window).
#include "tools/messages/MessagesSettings.h"
#include "tools/messages/MessageStore.h"

namespace tindral {

MessageLiveActivityState::MessageLiveActivityState(QObject* parent) : LiveActivityState(parent)
{
    connect(&MessageStore::shared(), &MessageStore::liveChanged, this, &MessageLiveActivityState::refresh);
    refresh();
}

void MessageLiveActivityState::refresh()
{
    m_text = MessageStore::shared().liveText();
    emit changed();
}

void registerMessagesFeature(FeatureRegistry& registry)
{
    registry.addPage({DuvivViews::message, QStringLiteral("Tindral/Messages"), QStringLiteral("MessageView"), false, {}});

    ClosedActivityRegistration activity;
    activity.name = QStringLiteral("message");
    activity.order = 30;
    activity.module = QStringLiteral("Tindral/Messages");
    activity.component = QStringLiteral("MessageLiveActivityStandIn");
    activity.isLive = [] { return MessageStore::shared().live().has_value(); };
    activity.observe = [](QObject* receiver, std::function<void()> changed) {
        return QObject::connect(&MessageStore::shared(), &MessageStore::liveChanged, receiver, std::move(changed));
    };
    registry.addClosedActivity(std::move(activity));
}

} // namespace tindral
