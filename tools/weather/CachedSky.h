#pragma once

#include "WeatherSky.h"

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSizeF>
#include <array>
#include <vector>

class QPainter;

namespace tindral::weathersky {

// The same picture as drawPicture, with what does not change from frame to frame drawn once
// and kept: the gradient, the leading shade, each cloud and the fog band blurred once into a
// picture that is then only moved. Kept for one scene, flag, size and pixel ratio; anything
// else rebuilds it. Corners of `cornerRadius` are cut out of the picture.
class CachedSky {
public:
    // Without `falling`, the picture leaves out what falls (FallingLayer draws it).
    void draw(QPainter& painter, WeatherScene scene, bool isDay, const QSizeF& size, double t,
              double cornerRadius = 0, bool falling = true);
    void clear();
    qsizetype bytes() const;   // the pictures kept
    // What a sky's pictures are made for.
    struct For {
        WeatherScene scene = WeatherScene::clear;
        bool isDay = true;
        QSizeF size;
        double dpr = 1;
        double cornerRadius = 0;
        bool operator==(const For&) const = default;
    };
    // Whether the pictures kept are those of this sky (draw() then makes none).
    bool holds(WeatherScene scene, bool isDay, const QSizeF& size, double dpr, double cornerRadius) const;
    // Makes the pictures of this sky (what draw() makes when it holds other ones), and a sunny
    // sky's rays and glow at time `t`. It touches nothing but this object, so a sky can be
    // built on a worker and handed over whole.
    void build(WeatherScene scene, bool isDay, const QSizeF& size, double dpr, double cornerRadius, double t);

private:
    struct Sprite {
        QImage image;     // at device resolution, premultiplied
        QPointF offset;   // of the image's top-left corner from the element's own origin
    };
    void rebuild(WeatherScene scene, bool isDay, const QSizeF& size, double dpr, double cornerRadius);
    void drawClouds(QPainter& p, double W, double H, double t) const;
    void drawFog(QPainter& p, double W, double H, double t) const;
    void drawSun(QPainter& p, double t);
    void workOutSun(double t);   // the rays and glow at `t`, unless they show it already

    // The sun's rays and glow are worked out per pixel of the part of the picture they can
    // reach, from each pixel's distance and angle to the sun (worked out as they are drawn:
    // nothing per pixel is made when the sky is built); the disc does not move and is kept
    // drawn.
    struct SunLayer {
        QRect pixels;                 // the part of the picture, in device pixels
        QPointF centre;               // in points
        QImage image;                 // the rays and the glow of the last frame
        double drawnAt = -1;          // the time `image` shows
        QImage disc;
        QPointF discAt;
    };
    SunLayer m_sun;
    bool m_valid = false;
    For m_for;   // what the pictures kept are made for
    QImage m_background;   // the gradient
    QImage m_shade;        // the leading shade
    std::array<QImage, 4> m_corners;   // coverage of the corners: top left, top right, bottom left, bottom right
    std::vector<Sprite> m_clouds;
    Sprite m_fog;
    Sprite m_moon;   // its glow and the moon; offset: where its top-left corner goes
};

} // namespace tindral::weathersky
