#include "AudioSpectrumBars.h"

#include "AudioSpectrum.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>

namespace tindral {

AudioSpectrumBars::AudioSpectrumBars(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void AudioSpectrumBars::setSpectrum(AudioSpectrum* spectrum)
{
    if (spectrum == m_spectrum)
        return;
    if (m_spectrum)
        disconnect(m_spectrum, nullptr, this, nullptr);
    m_spectrum = spectrum;
    if (m_spectrum) {
        connect(m_spectrum, &AudioSpectrum::scalesChanged, this, [this] { update(); });
        connect(m_spectrum, &AudioSpectrum::colorChanged, this, [this] { update(); });
    }
    emit spectrumChanged();
    update();
}

QRectF AudioSpectrumBars::barRect(int index, double scale, double height)
{
    const double h = height * std::clamp(scale, 0.0, 1.0);
    return QRectF(index * AudioSpectrum::kBarPitch, (height - h) / 2, AudioSpectrum::kBarWidth, h);
}

void AudioSpectrumBars::paint(QPainter* painter)
{
    if (!m_spectrum)
        return;
    const QColor color = m_spectrum->color();
    const QColor top = color.lighter(120);
    const QList<qreal> scales = m_spectrum->scales();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    for (int i = 0; i < scales.size(); ++i) {
        const QRectF bar = barRect(i, scales[i], height());
        if (bar.isEmpty())
            continue;
        QLinearGradient fill(bar.topLeft(), bar.bottomLeft());
        fill.setColorAt(0, top);
        fill.setColorAt(1, color);
        painter->setBrush(fill);
        const double radius = std::min(1.0, bar.height() / 2);
        painter->drawRoundedRect(bar, radius, radius);
    }
}

} // namespace tindral
