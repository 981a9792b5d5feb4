#include "FullscreenMediaDetector.h"

namespace tindral {

namespace {
FullscreenMediaDetector* g_override = nullptr;
}

FullscreenMediaDetector::FullscreenMediaDetector(QObject* parent) : QObject(parent) {}

FullscreenMediaDetector& FullscreenMediaDetector::shared()
{
    if (g_override)
        return *g_override;
    static FullscreenMediaDetector* detector = new FullscreenMediaDetector();
    return *detector;
}

void FullscreenMediaDetector::setShared(FullscreenMediaDetector* detector)
{
    g_override = detector;
}

void FullscreenMediaDetector::setFullscreenStatus(const QMap<QString, bool>& status)
{
    m_status = status;
    emit fullscreenStatusChanged();
}

QVariantMap FullscreenMediaDetector::fullscreenStatusVariant() const
{
    QVariantMap out;
    for (auto it = m_status.cbegin(); it != m_status.cend(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

} // namespace tindral
