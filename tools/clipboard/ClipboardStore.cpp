#include "ClipboardStore.h"

namespace tindral {

ClipboardStore::ClipboardStore(QObject* parent) : QObject(parent) {}

void ClipboardStore::start()
{
    if (m_pollTimer.isActive())
        return;
    m_pollTimer = Scheduler::shared().every(0.5, 0.2, this, [this] { poll(); });
}

void ClipboardStore::poll()
{
    // The history reads the clipboard here.
}

} // namespace tindral
