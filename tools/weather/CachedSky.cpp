#include "CachedSky.h"
#include "WeatherSkyParts.h"

#include "platform/ImageBlur.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

namespace tindral::weathersky {

namespace {

// A shape drawn in white at `alpha` into a picture of `box` (points) with `margin` around it,
// its alpha blurred as drawClouds blurs its layer, tinted `tint`, at device resolution.
QImage blurredSprite(const QPainterPath& shape, double alpha, const QSizeF& box, double margin,
                     double blurRadius, const QColor& tint, double dpr)
{
    const double scale = 0.25 * dpr;   // as the whole-layer blur: a quarter of the resolution
    const QSizeF full(box.width() + 2 * margin, box.height() + 2 * margin);
    QImage small(std::max(1, int(std::ceil(full.width() * scale))), std::max(1, int(std::ceil(full.height() * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::transparent);
    {
        QPainter p(&small);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        p.translate(margin, margin);
        p.setPen(Qt::NoPen);
        p.setBrush(white(alpha));
        p.drawPath(shape);
    }
    blurAlpha(small, blurRadius / 2.0 * scale);
    {
        QPainter tinter(&small);
        tinter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tinter.fillRect(small.rect(), tint);
    }
    const QSize pixels(int(std::ceil(full.width() * dpr)), int(std::ceil(full.height() * dpr)));
    QImage sprite(pixels, QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
    {
        QPainter p(&sprite);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(0, 0, small.width() / scale * dpr, small.height() / scale * dpr), small);
    }
    sprite.setDevicePixelRatio(dpr);
    return sprite;
}

// Draws `image` (device pixel ratio set) with its top-left corner at `at`, on whole device
// pixels: a plain blend, never a filtered one.
void blit(QPainter& p, const QPointF& at, const QImage& image, double dpr)
{
    p.drawImage(QPointF(std::round(at.x() * dpr) / dpr, std::round(at.y() * dpr) / dpr), image);
}

// The angle of (x, y) from the x axis, within ±π, to 1e-5 radians (a polynomial on the first
// octant, folded out to the others): a hundredth of a pixel where the rays end. A sunny sky
// works it out for every pixel the rays reach at each of its steps.
inline float angleOf(float y, float x)
{
    const float ax = std::fabs(x);
    const float ay = std::fabs(y);
    const float big = std::max(ax, ay);
    const float a = big > 0 ? std::min(ax, ay) / big : 0.0f;
    const float s = a * a;
    float r = a * (0.9998660f + s * (-0.3302995f + s * (0.1801410f + s * (-0.0851330f + s * 0.0208351f))));
    if (ay > ax)
        r = float(kTwoPi / 4) - r;
    if (x < 0)
        r = float(kTwoPi / 2) - r;
    return y < 0 ? -r : r;
}

constexpr double kCloudMargin = 16;   // three box passes of sigma 4.5 reach about 14 points
constexpr double kFogMargin = 30;     // and of sigma 9 about 27

} // namespace

void CachedSky::clear()
{
    m_valid = false;
    m_background = QImage();
    m_shade = QImage();
    m_corners = {};
    m_clouds.clear();
    m_clouds.shrink_to_fit();
    m_fog = {};
    m_sun = {};
    m_moon = {};
}

qsizetype CachedSky::bytes() const
{
    qsizetype total = m_background.sizeInBytes() + m_shade.sizeInBytes() + m_fog.image.sizeInBytes();
    for (const QImage& corner : m_corners)
        total += corner.sizeInBytes();
    for (const Sprite& cloud : m_clouds)
        total += cloud.image.sizeInBytes();
    total += m_moon.image.sizeInBytes() + m_sun.image.sizeInBytes() + m_sun.disc.sizeInBytes();
    return total;
}

bool CachedSky::holds(WeatherScene scene, bool isDay, const QSizeF& size, double dpr, double cornerRadius) const
{
    return m_valid && m_for == For{scene, isDay, size, dpr, cornerRadius};
}

void CachedSky::build(WeatherScene scene, bool isDay, const QSizeF& size, double dpr, double cornerRadius, double t)
{
    rebuild(scene, isDay, size, dpr, cornerRadius);
    if (!m_sun.image.isNull() && m_sun.pixels.width() > 0 && m_sun.pixels.height() > 0)
        workOutSun(t);
}

void CachedSky::rebuild(WeatherScene scene, bool isDay, const QSizeF& size, double dpr, double cornerRadius)
{
    clear();
    m_for = {scene, isDay, size, dpr, cornerRadius};
    const QSize pixels(int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr)));
    const QRectF area(QPointF(0, 0), size);

    m_background = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_background.setDevicePixelRatio(dpr);
    {
        const auto [top, bottom] = skyGradient(scene, isDay);
        QLinearGradient gradient(area.topLeft(), area.bottomLeft());
        gradient.setColorAt(0, top);
        gradient.setColorAt(1, bottom);
        QPainter p(&m_background);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(area, gradient);
    }
    m_shade = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_shade.setDevicePixelRatio(dpr);
    {
        QLinearGradient shade(area.topLeft(), area.topRight());
        shade.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0.14f));
        shade.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0));
        QPainter p(&m_shade);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(area, shade);
    }
    if (cornerRadius > 0) {
        const double r = std::min(cornerRadius, std::min(size.width(), size.height()) / 2);
        const int side = int(std::ceil(r * dpr));
        QImage corner(side, side, QImage::Format_ARGB32_Premultiplied);
        corner.fill(Qt::transparent);
        QPainter p(&corner);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(0, 0, 4 * r, 4 * r), r, r);
        p.drawPath(rounded);
        p.end();
        m_corners = {corner, corner.mirrored(true, false), corner.mirrored(false, true), corner.mirrored(true, true)};
        for (QImage& image : m_corners)
            image.setDevicePixelRatio(dpr);
    }

    if (isDay && (scene == WeatherScene::clear || scene == WeatherScene::partlyCloudy)) {
        const QPointF c(0.86 * size.width(), 0.06 * size.height());
        constexpr double reach = 260;   // the rays' length; the glow reaches less far
        const QRect all(QPoint(0, 0), pixels);
        m_sun.pixels = QRect(QPoint(int(std::floor((c.x() - reach) * dpr)), int(std::floor((c.y() - reach) * dpr))),
                             QPoint(int(std::ceil((c.x() + reach) * dpr)), int(std::ceil((c.y() + reach) * dpr))))
                           .intersected(all);
        const int w = m_sun.pixels.width();
        const int h = m_sun.pixels.height();
        m_sun.centre = c;
        m_sun.image = QImage(std::max(1, w), std::max(1, h), QImage::Format_ARGB32_Premultiplied);
        m_sun.image.setDevicePixelRatio(dpr);
        m_sun.disc = QImage(int(std::ceil(56 * dpr)), int(std::ceil(56 * dpr)), QImage::Format_ARGB32_Premultiplied);
        m_sun.disc.fill(Qt::transparent);
        {
            QPainter p(&m_sun.disc);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(dpr, dpr);
            m_sun.discAt = QPointF(std::floor(c.x() * dpr) / dpr, std::floor(c.y() * dpr) / dpr) - QPointF(28, 28);
            const QPointF centre = c - m_sun.discAt;
            QRadialGradient disc(centre, 26);
            disc.setColorAt(0, white(0.95));
            disc.setColorAt(4.0 / 26.0, white(0.95));
            disc.setColorAt(1, rgb(1.0, 0.93, 0.70, 0));
            p.setPen(Qt::NoPen);
            p.setBrush(disc);
            p.drawEllipse(centre, 26, 26);
        }
        m_sun.disc.setDevicePixelRatio(dpr);
    }
    if (!isDay && (scene == WeatherScene::clear || scene == WeatherScene::partlyCloudy)) {
        m_moon.image = QImage(int(std::ceil(124 * dpr)), int(std::ceil(124 * dpr)), QImage::Format_ARGB32_Premultiplied);
        m_moon.image.fill(Qt::transparent);
        {
            QPainter p(&m_moon.image);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(dpr, dpr);
            // The sprite goes on whole pixels: the moon's place within a pixel is drawn into it.
            const QPointF m(0.86 * size.width(), 0.16 * size.height());
            m_moon.offset = QPointF(std::floor(m.x() * dpr) / dpr, std::floor(m.y() * dpr) / dpr) - QPointF(62, 62);
            drawMoonAndGlow(p, m - m_moon.offset);
        }
        m_moon.image.setDevicePixelRatio(dpr);
    }

    const CloudRecipe clouds = cloudRecipe(scene, isDay);
    const QColor grey = rgb(clouds.grey, clouds.grey, clouds.grey);
    for (int i = 0; i < clouds.count; ++i) {
        const double w = cloudWidth(i);
        const double h = 0.36 * w;
        m_clouds.push_back({blurredSprite(cloudShape(QPointF(0, 0), w, h), cloudAlpha(i, clouds.opacity),
                                          QSizeF(w, h), kCloudMargin, 9, grey, dpr),
                            QPointF(-kCloudMargin, -kCloudMargin)});
    }
    if (scene == WeatherScene::fog) {
        const double b = 0.9 * size.width();
        QPainterPath band;
        band.addEllipse(QRectF(0, 0, b, 36));
        m_fog = {blurredSprite(band, 0.22, QSizeF(b, 36), kFogMargin, 18, Qt::white, dpr),
                 QPointF(-kFogMargin, -kFogMargin)};
    }
    m_valid = true;
}

void CachedSky::drawSun(QPainter& p, double t)
{
    if (m_sun.pixels.width() <= 0 || m_sun.pixels.height() <= 0)
        return;
    workOutSun(t);
    p.drawImage(QPointF(m_sun.pixels.x() / m_for.dpr, m_sun.pixels.y() / m_for.dpr), m_sun.image);
    blit(p, m_sun.discAt, m_sun.disc, m_for.dpr);
}

void CachedSky::workOutSun(double t)
{
    // As drawSun draws it: twelve rays of half-width 0.06 radians and length 260 turned by
    // 0.05 t, filled with white at 0.045; over them the glow, from (1, 0.95, 0.75) at 0.5 at
    // the centre to clear at g; then the disc. The edges are smoothed over one pixel.
    const int w = m_sun.pixels.width();
    const int h = m_sun.pixels.height();
    if (w <= 0 || h <= 0)
        return;
    constexpr float spacing = float(kTwoPi / 12.0);
    constexpr float perRay = 1.0f / spacing;
    constexpr float halfWidth = 0.06f;
    constexpr float reach = 260.0f;
    // The rays turn about five points a second where they cross the card, white at 4.5 %,
    // and the glow breathes by two or three levels of its alpha in a second: worked out anew
    // every kSunStep seconds (four points of the rays' faint edge), the picture's other steps
    // reuse the last.
    constexpr double kSunStep = 0.8;
    t = std::floor(t / kSunStep) * kSunStep;
    if (t == m_sun.drawnAt)
        return;
    m_sun.drawnAt = t;
    const float turn = float(std::fmod(0.05 * t, kTwoPi / 12.0));
    const float g = float(170 * (1 + 0.04 * std::sin(0.7 * t)));
    const float perG = 1.0f / g;
    const float dpr = float(m_for.dpr);
    // Each pixel's distance and angle to the sun, from its centre in points.
    const float perDpr = 1.0f / dpr;
    const float left = float((m_sun.pixels.x() + 0.5) / m_for.dpr - m_sun.centre.x());
    const float top = float((m_sun.pixels.y() + 0.5) / m_for.dpr - m_sun.centre.y());
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(m_sun.image.scanLine(y));
        const float dy = top + float(y) * perDpr;
        for (int x = 0; x < w; ++x) {
            const float dx = left + float(x) * perDpr;
            const float r = std::sqrt(dx * dx + dy * dy);
            float ray = 0;
            if (r < reach + 1) {
                // The angle from the nearest ray (angles lie within ±π, turn within a ray's
                // spacing: the shift keeps the rounding's argument positive).
                const float k = (angleOf(dy, dx) - turn) * perRay + 13.5f;
                const float rel = (k - float(int(k)) - 0.5f) * spacing;
                // Distance to the ray's edge in pixels, across the ray; and along, at its end.
                const float across = (halfWidth - std::fabs(rel)) * r * dpr + 0.5f;
                if (across > 0) {
                    const float along = (reach - r) * dpr + 0.5f;
                    ray = 0.045f * std::clamp(std::min(across, along), 0.0f, 1.0f);
                }
            }
            const float glow = r < g ? 0.5f - 0.5f * r * perG : 0.0f;
            if (ray == 0 && glow == 0) {
                line[x] = 0;
                continue;
            }
            // Glow over the rays, premultiplied.
            const float under = ray * (1 - glow) * 255;
            const int a = int(glow * 255 + under + 0.5f);
            line[x] = qRgba(a, int(0.95f * 255 * glow + under + 0.5f), int(0.75f * 255 * glow + under + 0.5f), a);
        }
    }
}

void CachedSky::drawClouds(QPainter& p, double W, double H, double t) const
{
    for (int i = 0; i < int(m_clouds.size()); ++i) {
        const double w = cloudWidth(i);
        const double h = 0.36 * w;
        blit(p, QPointF(cloudLeft(i, w, W, t), cloudTop(i, h, H)) + m_clouds[i].offset, m_clouds[i].image, m_for.dpr);
    }
}

void CachedSky::drawFog(QPainter& p, double W, double H, double t) const
{
    if (m_fog.image.isNull())
        return;
    for (int k = 0; k < 5; ++k)
        blit(p, QPointF(fogLeft(k, W, t), (0.25 + 0.16 * k) * H) + m_fog.offset, m_fog.image, m_for.dpr);
}

void CachedSky::draw(QPainter& p, WeatherScene scene, bool isDay, const QSizeF& size, double t, double cornerRadius,
                     bool falling)
{
    const double W = size.width();
    const double H = size.height();
    if (W <= 0 || H <= 0)
        return;
    const double dpr = p.device() ? std::max(1.0, p.device()->devicePixelRatioF()) : 1.0;
    if (!holds(scene, isDay, size, dpr, cornerRadius))
        rebuild(scene, isDay, size, dpr, cornerRadius);

    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QPointF(0, 0), m_background);
    p.setRenderHint(QPainter::Antialiasing);
    if (!m_sun.image.isNull()) {
        drawSun(p, t);
    } else if (!m_moon.image.isNull()) {
        drawStarField(p, scene == WeatherScene::clear ? 70 : 40, W, H, t);
        blit(p, m_moon.offset, m_moon.image, m_for.dpr);
    }
    drawClouds(p, W, H, t);
    drawFog(p, W, H, t);
    drawForeground(p, scene, W, H, t, falling);
    p.drawImage(QPointF(0, 0), m_shade);
    if (!m_corners[0].isNull()) {
        // Cut the corners out of what is drawn: the picture keeps its own alpha there.
        const double side = m_corners[0].width() / m_for.dpr;
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(QPointF(0, 0), m_corners[0]);
        p.drawImage(QPointF(W - side, 0), m_corners[1]);
        p.drawImage(QPointF(0, H - side), m_corners[2]);
        p.drawImage(QPointF(W - side, H - side), m_corners[3]);
    }
    p.restore();
}

} // namespace tindral::weathersky
