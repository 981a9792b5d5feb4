#pragma once

#include "AudioSpectrum.h"

#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// Draws an AudioSpectrum's four bars: 2 points wide at a 4-point pitch, each the meter's
// full-height rounded bar scaled about the item's vertical centre, filled with a gradient
// of the meter's colour (a little lighter at the top).
//   AudioSpectrumBars { anchors.fill: parent; spectrum: meter }
//
// Nothing is painted per frame: the bar is drawn once per colour and pixel ratio at every
// height in steps of 1/kStepsPerPixel of a device pixel, side by side in one image (the
// strip), and one scene-graph node draws the four cells of the shown heights straight from
// it (the software renderer's painter copies them; the others sample one texture of it), so
// a frame makes no image and the window has one rectangle to redraw. A frame whose heights
// all fall in the cells already shown draws nothing.
class AudioSpectrumBars : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tindral::AudioSpectrum* spectrum READ spectrum WRITE setSpectrum NOTIFY spectrumChanged)
public:
    static constexpr int kStepsPerPixel = 8;

    explicit AudioSpectrumBars(QQuickItem* parent = nullptr);

    AudioSpectrum* spectrum() const { return m_spectrum; }
    void setSpectrum(AudioSpectrum* spectrum);

    // Where bar `index` of `scale` (1 = full height) stands in an item `height` high.
    static QRectF barRect(int index, double scale, double height);

    // The strip of one bar at every height for an item `height` points high at `dpr`
    // device pixels a point: cell k (left to right, one device pixel of clear space
    // after each) holds the bar at `cellScale(k)`, drawn in its column of the full height.
    static QImage strip(const QColor& color, double height, double dpr);
    static int cellCount(double height, double dpr);
    // The cell that shows `scale` (clamped to 0…1), and the scale cell k draws.
    static int cellFor(double scale, double height, double dpr);
    static double cellScale(int cell, double height, double dpr);
    // Where cell k lies in the strip, in device pixels.
    static QRect cellRect(int cell, double height, double dpr);

    // The cells shown now, left to right (tests).
    QList<int> shownCells() const { return m_cells; }
    // How many images were made for the scene graph so far: the strip, once per colour,
    // height and pixel ratio, and none per frame (tests).
    int imagesMade() const { return m_imagesMade; }

signals:
    void spectrumChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void refreshCells();
    double devicePixelRatio() const;

    QPointer<AudioSpectrum> m_spectrum;
    QList<int> m_cells;
    bool m_stripDirty = true;
    int m_imagesMade = 0;
};

} // namespace tindral
