/*
 * Holds a map of full-screen flags by display, replaces it whole with a signal, and copies it into
 * a QVariantMap that QML can read.
 */
#include "FullscreenMediaDetector.h"

namespace tindral {

FullscreenMediaDetector::FullscreenMediaDetector(QObject* parent) : QObject(parent) {}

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
