#pragma once

#include "AudioSpectrum.h"

#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// Draws an AudioSpectrum's four bars: 2 points wide at a 4-point pitch, each scaled about
// the item's vertical centre, with rounded ends and filled with a gradient of the meter's
// colour (a little lighter at the top). One item draws all four and repaints only when
// the heights or the colour change, without a binding per bar:
//   AudioSpectrumBars { anchors.fill: parent; spectrum: meter }
class AudioSpectrumBars : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tindral::AudioSpectrum* spectrum READ spectrum WRITE setSpectrum NOTIFY spectrumChanged)
public:
    explicit AudioSpectrumBars(QQuickItem* parent = nullptr);

    AudioSpectrum* spectrum() const { return m_spectrum; }
    void setSpectrum(AudioSpectrum* spectrum);

    // Where bar `index` of `scale` (1 = full height) stands in an item `height` high.
    static QRectF barRect(int index, double scale, double height);

    void paint(QPainter* painter) override;

signals:
    void spectrumChanged();

private:
    QPointer<AudioSpectrum> m_spectrum;
};

} // namespace tindral
