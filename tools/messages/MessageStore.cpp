#include "MessageStore.h"

namespace tindral {

MessageStore::MessageStore(QObject* parent) : QObject(parent) {}

void MessageStore::setLive(const std::optional<LiveMessage>& live)
{
    if (live == m_live)
        return;
    m_live = live;
    emit liveChanged();
}

} // namespace tindral
