#include "MessagesFeature.h"

#include "platform/OutsideText.h"
#include "shell/LabelText.h"
#include "shell/FeatureRegistry.h"
#include "tools/messages/DotMatrixBitmap.h"
#include "tools/messages/DotMatrixFrame.h"
// Its keys are known by name from the start (QML bindings, the settings window).
#include "tools/messages/MessagesSettings.h"
#include "tools/messages/MessageStore.h"

namespace tindral {

MessageLiveActivityModel::MessageLiveActivityModel(QObject* parent) : QObject(parent)
{
    connect(&MessageStore::shared(), &MessageStore::liveChanged, this, &MessageLiveActivityModel::refresh);
    m_live = MessageStore::shared().live();
}

QString MessageLiveActivityModel::text() const
{
    return m_live ? singleLineLabel(m_live->text) : QString();
}

double MessageLiveActivityModel::pitchFor(double height) const
{
    return bannerPitch(height);
}

void MessageLiveActivityModel::refresh()
{
    const auto& live = MessageStore::shared().live();
    if (live == m_live)
        return;
    m_live = live;
    emit changed();
}

void registerMessagesFeature(FeatureRegistry& registry)
{
    registry.addPage({DuvivViews::message, QStringLiteral("Tindral/Messages"), QStringLiteral("MessageView"), false, {}});
    // The dock opens it: its type is loaded soon after start and its first build is made over
    // the frames of its opening.
    registry.loadAhead(DuvivViews::message);
    DotMatrixBitmap::prepareLettering();

    ClosedActivityRegistration activity;
    activity.name = QStringLiteral("message");
    activity.order = 30;
    activity.module = QStringLiteral("Tindral/Messages");
    activity.component = QStringLiteral("MessageLiveActivity");
    activity.isLive = [] { return MessageStore::shared().live().has_value(); };
    activity.observe = [](QObject* receiver, std::function<void()> changed) {
        return QObject::connect(&MessageStore::shared(), &MessageStore::liveChanged, receiver, std::move(changed));
    };
    registry.addClosedActivity(std::move(activity));
}

} // namespace tindral
