#include "VisualizerAnimationContainer.h"

#include "duviv/DuvivSettings.h"

namespace tindral {

QUrl VisualizerAnimationSource::defaultUrl()
{
    // Our own bars animation, bundled so the visualizer works offline.
    return QUrl(QStringLiteral("qrc:/resources/animations/visualizer.json"));
}

VisualizerAnimationSource::VisualizerAnimationSource(QObject* parent) : QObject(parent)
{
    observe<std::optional<CustomVisualizer>>(
        keys::selectedVisualizer, this,
        [this](const std::optional<CustomVisualizer>&, const std::optional<CustomVisualizer>& now) {
            const QUrl url = now ? now->url : defaultUrl();
            const double speed = now ? now->speed : 1.0;
            if (url == m_url && speed == m_speed)
                return;
            m_url = url;
            m_speed = speed;
            emit changed();
        });
}

} // namespace tindral
