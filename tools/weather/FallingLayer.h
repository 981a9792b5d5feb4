#pragma once

#include "WeatherSky.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <vector>

namespace tindral::weathersky {

// What falls through a scene, as small pictures kept side by side in one atlas: a streak
// per band of the picture's width (the leading shade darkens it as it darkens the sky) and
// per quarter-pixel offset, or a flake per flake and half-pixel offset. Each frame only
// places them, so a view moves just these small pieces over a still sky. The pieces over the
// cut corners' squares are left out.
class FallingLayer {
public:
    struct Placed {
        QRect target;   // device pixels in the picture; empty: not shown
        QRect source;   // in the atlas
    };
    // Makes the pieces of `scene` for a picture of `size` at `dpr`; true when they were
    // made anew (nothing kept was for these), false when the kept ones serve.
    bool prepare(WeatherScene scene, const QSizeF& size, double dpr, double cornerRadius);
    void clear();
    bool isEmpty() const { return m_count == 0; }
    int count() const { return m_count; }
    const QImage& atlas() const { return m_atlas; }
    double devicePixelRatio() const { return m_dpr; }
    // Where each piece is at time `t`, `count()` of them.
    void place(double t, std::vector<Placed>& out) const;
    // Lays the pieces at `t` over `target`, a premultiplied picture of the prepared size
    // and pixel ratio.
    void blend(QImage& target, double t) const;
    qsizetype bytes() const { return m_atlas.sizeInBytes(); }

private:
    bool m_valid = false;
    WeatherScene m_scene = WeatherScene::clear;
    QSizeF m_size;
    double m_dpr = 1;
    double m_cornerRadius = 0;
    int m_count = 0;
    QImage m_atlas;
    QSize m_cell;      // one piece's cell in the atlas, device pixels
    int m_columns = 1;
    QPoint m_anchor;   // the falling point's place within its cell, device pixels
};

} // namespace tindral::weathersky
