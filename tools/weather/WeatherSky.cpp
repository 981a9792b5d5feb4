#include "WeatherSky.h"
#include "WeatherSkyParts.h"

#include "platform/ImageBlur.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace tindral {

namespace weathersky {

namespace {

double fract(double v)
{
    return v - std::floor(v);
}

// A layer of the picture drawn at a lower resolution, blurred as a whole, then tinted
// and laid over the picture. Blur radii are in points; the layer's blur is a Gaussian of half
// that standard deviation, as the notch's own shadow uses.
class BlurredLayer {
public:
    BlurredLayer(QPainter& target, const QSizeF& size) : m_target(target), m_size(size)
    {
        const double dpr = target.device() ? target.device()->devicePixelRatioF() : 1.0;
        // A quarter of the device's resolution: the blur leaves nothing finer to see.
        m_scale = 0.25 * std::max(dpr, 1.0);
        m_image = QImage(std::max(1, int(std::ceil(size.width() * m_scale))),
                         std::max(1, int(std::ceil(size.height() * m_scale))), QImage::Format_ARGB32_Premultiplied);
        m_image.fill(Qt::transparent);
        m_painter.begin(&m_image);
        m_painter.setRenderHint(QPainter::Antialiasing);
        m_painter.scale(m_scale, m_scale);
        m_painter.setPen(Qt::NoPen);
    }
    QPainter& painter() { return m_painter; }
    void finish(double blurRadius, const QColor& tint)
    {
        m_painter.end();
        blurAlpha(m_image, blurRadius / 2.0 * m_scale);
        QPainter tinter(&m_image);
        tinter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tinter.fillRect(m_image.rect(), tint);
        tinter.end();
        m_target.save();
        m_target.setRenderHint(QPainter::SmoothPixmapTransform);
        m_target.drawImage(QRectF(QPointF(0, 0), m_size), m_image);
        m_target.restore();
    }

private:
    QPainter& m_target;
    QSizeF m_size;
    double m_scale = 0.25;
    QImage m_image;
    QPainter m_painter;
};

void drawSun(QPainter& p, double W, double H, double t)
{
    const QPointF c(0.86 * W, 0.06 * H);
    p.save();
    p.setPen(Qt::NoPen);
    p.translate(c);
    p.rotate(0.05 * t * 180.0 / M_PI);
    // The rays do not overlap but at the centre, under the disc: one path, filled once.
    QPainterPath rays;
    rays.setFillRule(Qt::WindingFill);
    for (int i = 0; i < 12; ++i) {
        const double a = i / 12.0 * kTwoPi;
        rays.moveTo(0, 0);
        rays.lineTo(260 * std::cos(a - 0.06), 260 * std::sin(a - 0.06));
        rays.lineTo(260 * std::cos(a + 0.06), 260 * std::sin(a + 0.06));
        rays.closeSubpath();
    }
    p.fillPath(rays, white(0.045));
    p.restore();

    const double g = 170 * (1 + 0.04 * std::sin(0.7 * t));
    QRadialGradient glow(c, g);
    glow.setColorAt(0, rgb(1.0, 0.95, 0.75, 0.5));
    glow.setColorAt(1, rgb(1.0, 0.95, 0.75, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(c, g, g);

    QRadialGradient disc(c, 26);
    disc.setColorAt(0, white(0.95));
    disc.setColorAt(4.0 / 26.0, white(0.95));
    disc.setColorAt(1, rgb(1.0, 0.93, 0.70, 0));
    p.setBrush(disc);
    p.drawEllipse(c, 26, 26);
}

void drawMoon(QPainter& p, const QPointF& m)
{
    // Its own layer, so the erasing disc touches nothing else.
    const double dpr = p.device() ? std::max(1.0, p.device()->devicePixelRatioF()) : 1.0;
    QImage layer(int(std::ceil(40 * dpr)), int(std::ceil(40 * dpr)), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    QPainter lp(&layer);
    lp.setRenderHint(QPainter::Antialiasing);
    lp.scale(dpr, dpr);
    lp.setPen(Qt::NoPen);
    const QPointF centre(20, 20);
    lp.setBrush(rgb(0.97, 0.95, 0.88));
    lp.drawEllipse(centre, 13, 13);
    lp.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    lp.setBrush(Qt::black);
    lp.drawEllipse(centre + QPointF(7, -4), 13, 13);
    lp.end();
    p.drawImage(QRectF(m.x() - 20, m.y() - 20, 40, 40), layer);
}

void drawStars(QPainter& p, int n, double W, double H, double t)
{
    drawStarField(p, n, W, H, t);
    drawMoonAndGlow(p, QPointF(0.86 * W, 0.16 * H));
}

void drawClouds(QPainter& target, int n, double grey, double opacity, double W, double H, double t)
{
    BlurredLayer layer(target, QSizeF(W, H));
    QPainter& p = layer.painter();
    for (int i = 0; i < n; ++i) {
        const double w = cloudWidth(i);
        const double h = 0.36 * w;
        // The layer keeps only coverage; each cloud's own opacity goes into its alpha.
        p.setBrush(white(cloudAlpha(i, opacity)));
        p.drawPath(cloudShape(QPointF(cloudLeft(i, w, W, t), cloudTop(i, h, H)), w, h));
    }
    layer.finish(9, rgb(grey, grey, grey));
}

void drawFogBands(QPainter& target, double W, double H, double t)
{
    BlurredLayer layer(target, QSizeF(W, H));
    QPainter& p = layer.painter();
    const double b = 0.9 * W;
    const double s = W + b;
    Q_UNUSED(s);
    p.setBrush(white(0.22));
    for (int k = 0; k < 5; ++k) {
        const double x = fogLeft(k, W, t);
        const double y = (0.25 + 0.16 * k) * H;
        p.drawEllipse(QRectF(x, y, b, 36));
    }
    layer.finish(18, Qt::white);
}

void drawStreaks(QPainter& p, const StreakKind& k, double W, double H, double t)
{
    QPainterPath path;
    const double wrap = H + k.wrapExtra;
    for (int i = 0; i < k.count; ++i) {
        const double u = (0.75 + 0.5 * skyNoise(i, 31)) * k.speed;
        const double y = std::fmod(skyNoise(i, 32) * wrap + u * t, wrap) + k.shift;
        const double x = skyNoise(i, 33) * (W + 40) - 0.18 * y;
        path.moveTo(x, y);
        path.lineTo(x + k.dx, y + k.dy);
    }
    QPen pen(white(k.opacity), 1);
    pen.setCapStyle(Qt::RoundCap);
    p.strokePath(path, pen);
}

void drawSnow(QPainter& p, double W, double H, double t)
{
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 90; ++i) {
        const double r = 0.8 + 1.8 * skyNoise(i, 41);
        const double f = 14 + 22 * skyNoise(i, 42);
        const double y = std::fmod(skyNoise(i, 43) * (H + 10) + (f + 4 * r) * t, H + 10) - 5;
        const double x = skyNoise(i, 44) * W + 8 * std::sin(6.28 * skyNoise(i, 45) + 0.8 * t);
        p.setBrush(white(0.5 + 0.4 * skyNoise(i, 46)));
        p.drawEllipse(QPointF(x, y), r, r);
    }
}

void drawLightning(QPainter& p, double W, double H, double t)
{
    const int n = int(std::floor(t / 7));
    const int flash = lightningFlash(t);
    if (flash == 0)
        return;
    const double intensity = flash == 1 ? 0.32 : 0.22;
    p.fillRect(QRectF(0, 0, W, H), white(0.6 * intensity));
    QPainterPath bolt;
    QPointF at(W * (0.45 + 0.45 * skyNoise(n, 51)), 0);
    bolt.moveTo(at);
    for (int k = 0; k < 7; ++k) {
        at += QPointF((skyNoise(10 * n + k, 52) - 0.5) * 34, 0.07 * H);
        bolt.lineTo(at);
    }
    QPen pen(white(2.4 * intensity), 1.4);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.strokePath(bolt, pen);
}

const StreakKind drizzleStreaks{55, 260, 14, -7, -1.26, 7, 0.32};
const StreakKind rainStreaks{130, 420, 24, -12, -2.16, 12, 0.38};
const StreakKind stormStreaks{160, 480, 26, -13, -2.34, 13, 0.40};

} // namespace

void drawStarField(QPainter& p, int n, double W, double H, double t)
{
    p.setPen(Qt::NoPen);
    for (int i = 0; i < n; ++i) {
        const QPointF at(skyNoise(i, 1) * W, skyNoise(i, 2) * 0.75 * H);
        const double r = 0.4 + 0.9 * skyNoise(i, 3);
        const double twinkle =
            0.35 + 0.65 * (0.5 + 0.5 * std::sin(6.28 * skyNoise(i, 5) + (0.8 + 2 * skyNoise(i, 4)) * t));
        p.setBrush(white(0.9 * twinkle));
        p.drawEllipse(at, r, r);
    }
}

void drawMoonAndGlow(QPainter& p, const QPointF& m)
{
    p.setPen(Qt::NoPen);
    QRadialGradient glow(m, 60);
    glow.setColorAt(0, white(0.16));
    glow.setColorAt(1, white(0));
    p.setBrush(glow);
    p.drawEllipse(m, 60, 60);
    drawMoon(p, m);
}

QPainterPath cloudShape(const QPointF& at, double w, double h)
{
    const double x = at.x();
    const double y = at.y();
    QPainterPath cloud;
    cloud.addEllipse(QRectF(x, y + 0.35 * h, w, 0.65 * h));
    cloud.addEllipse(QRectF(x + 0.15 * w, y, 0.45 * w, 0.8 * h));
    cloud.addEllipse(QRectF(x + 0.42 * w, y + 0.08 * h, 0.38 * w, 0.75 * h));
    cloud.addEllipse(QRectF(x + 0.62 * w, y + 0.3 * h, 0.38 * w, 0.6 * h));
    cloud.setFillRule(Qt::WindingFill);
    return cloud;
}

CloudRecipe cloudRecipe(WeatherScene scene, bool isDay)
{
    switch (scene) {
    case WeatherScene::clear: return {};
    case WeatherScene::partlyCloudy: return isDay ? CloudRecipe{3, 1.0, 0.75} : CloudRecipe{3, 0.7, 0.3};
    case WeatherScene::cloudy: return {6, isDay ? 0.92 : 0.6, isDay ? 0.5 : 0.22};
    case WeatherScene::fog: return {3, 0.9, isDay ? 0.35 : 0.18};
    case WeatherScene::drizzle: return {4, 0.8, isDay ? 0.4 : 0.2};
    case WeatherScene::rain: return {5, 0.7, isDay ? 0.35 : 0.18};
    case WeatherScene::snow: return {3, 0.95, isDay ? 0.4 : 0.2};
    case WeatherScene::storm: return {6, 0.55, 0.28};
    }
    return {};
}

int lightningFlash(double t)
{
    const double phase = std::fmod(t, 7);
    if (phase >= 0 && phase < 0.07)
        return 1;
    if (phase >= 0.14 && phase < 0.22)
        return 2;
    return 0;
}

void drawForeground(QPainter& p, WeatherScene scene, double W, double H, double t, bool falling)
{
    switch (scene) {
    case WeatherScene::drizzle:
        if (falling)
            drawStreaks(p, drizzleStreaks, W, H, t);
        break;
    case WeatherScene::rain:
        if (falling)
            drawStreaks(p, rainStreaks, W, H, t);
        break;
    case WeatherScene::snow:
        if (falling)
            drawSnow(p, W, H, t);
        break;
    case WeatherScene::storm:
        if (falling)
            drawStreaks(p, stormStreaks, W, H, t);
        drawLightning(p, W, H, t);
        break;
    default: break;
    }
}

const StreakKind* streakKind(WeatherScene scene)
{
    switch (scene) {
    case WeatherScene::drizzle: return &drizzleStreaks;
    case WeatherScene::rain: return &rainStreaks;
    case WeatherScene::storm: return &stormStreaks;
    default: return nullptr;
    }
}

double skyNoise(int i, int salt)
{
    return fract(std::sin(i * 12.9898 + salt * 78.233) * 43758.5453);
}

std::pair<QColor, QColor> skyGradient(WeatherScene scene, bool isDay)
{
    struct Row {
        double dt[3], db[3], nt[3], nb[3];
    };
    static const Row rows[] = {
        {{0.20, 0.50, 0.88}, {0.47, 0.72, 0.95}, {0.04, 0.06, 0.16}, {0.15, 0.20, 0.38}},
        {{0.28, 0.53, 0.80}, {0.55, 0.72, 0.88}, {0.07, 0.09, 0.19}, {0.20, 0.24, 0.36}},
        {{0.38, 0.46, 0.56}, {0.60, 0.67, 0.74}, {0.12, 0.14, 0.19}, {0.24, 0.27, 0.33}},
        {{0.50, 0.54, 0.59}, {0.70, 0.72, 0.75}, {0.17, 0.19, 0.23}, {0.30, 0.32, 0.36}},
        {{0.33, 0.42, 0.52}, {0.53, 0.61, 0.69}, {0.10, 0.13, 0.18}, {0.21, 0.25, 0.31}},
        {{0.25, 0.32, 0.41}, {0.43, 0.50, 0.58}, {0.07, 0.09, 0.13}, {0.17, 0.20, 0.26}},
        {{0.48, 0.57, 0.69}, {0.72, 0.78, 0.86}, {0.15, 0.18, 0.26}, {0.30, 0.34, 0.44}},
        {{0.16, 0.18, 0.26}, {0.32, 0.33, 0.43}, {0.06, 0.06, 0.11}, {0.17, 0.17, 0.25}},
    };
    const Row& r = rows[static_cast<int>(scene)];
    const double* top = isDay ? r.dt : r.nt;
    const double* bottom = isDay ? r.db : r.nb;
    return {rgb(top[0], top[1], top[2]), rgb(bottom[0], bottom[1], bottom[2])};
}

double animationTime(const QDateTime& now)
{
    const double seconds = double(now.toMSecsSinceEpoch() - 978307200000LL) / 1000.0;
    const double t = std::fmod(seconds, 3600.0);
    return t < 0 ? t + 3600.0 : t;
}

void drawSky(QPainter& p, WeatherScene scene, bool isDay, const QSizeF& size, double t)
{
    const double W = size.width();
    const double H = size.height();
    if (W <= 0 || H <= 0)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const StreakKind& drizzle = drizzleStreaks;
    const StreakKind& rain = rainStreaks;
    const StreakKind& storm = stormStreaks;
    switch (scene) {
    case WeatherScene::clear:
        if (isDay)
            drawSun(p, W, H, t);
        else
            drawStars(p, 70, W, H, t);
        break;
    case WeatherScene::partlyCloudy:
        if (isDay) {
            drawSun(p, W, H, t);
            drawClouds(p, 3, 1.0, 0.75, W, H, t);
        } else {
            drawStars(p, 40, W, H, t);
            drawClouds(p, 3, 0.7, 0.3, W, H, t);
        }
        break;
    case WeatherScene::cloudy:
        drawClouds(p, 6, isDay ? 0.92 : 0.6, isDay ? 0.5 : 0.22, W, H, t);
        break;
    case WeatherScene::fog:
        drawClouds(p, 3, 0.9, isDay ? 0.35 : 0.18, W, H, t);
        drawFogBands(p, W, H, t);
        break;
    case WeatherScene::drizzle:
        drawClouds(p, 4, 0.8, isDay ? 0.4 : 0.2, W, H, t);
        drawStreaks(p, drizzle, W, H, t);
        break;
    case WeatherScene::rain:
        drawClouds(p, 5, 0.7, isDay ? 0.35 : 0.18, W, H, t);
        drawStreaks(p, rain, W, H, t);
        break;
    case WeatherScene::snow:
        drawClouds(p, 3, 0.95, isDay ? 0.4 : 0.2, W, H, t);
        drawSnow(p, W, H, t);
        break;
    case WeatherScene::storm:
        drawClouds(p, 6, 0.55, 0.28, W, H, t);
        drawStreaks(p, storm, W, H, t);
        drawLightning(p, W, H, t);
        break;
    }
    p.restore();
}

void drawPicture(QPainter& p, WeatherScene scene, bool isDay, const QSizeF& size, double t)
{
    const QRectF area(QPointF(0, 0), size);
    const auto [top, bottom] = skyGradient(scene, isDay);
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    p.fillRect(area, gradient);
    drawSky(p, scene, isDay, size, t);
    QLinearGradient shade(area.topLeft(), area.topRight());
    shade.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0.14f));
    shade.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0));
    p.fillRect(area, shade);
}

double frameRate(WeatherScene scene, bool isDay)
{
    // Each rate divides the page's beat (30 a second) and is a multiple of the sky's own
    // rate (5), so the sky's steps fall on the frames the page's other steps draw. The slow
    // scenes step at the least rate their motion allows: a step of one to three points of a
    // blurred edge.
    switch (scene) {
    case WeatherScene::clear:
        // The sun's rays turn 5 points a second where they cross the card (13 at their
        // tips) and its glow breathes; the stars twinkle at most at half a turn a second.
        Q_UNUSED(isDay);
        return 5;
    case WeatherScene::partlyCloudy:
    case WeatherScene::cloudy:
        return 5;   // clouds drift at most 11 points a second, blurred
    case WeatherScene::fog:
        return 6;   // the fastest band moves 14 points a second, blurred
    case WeatherScene::snow:
    case WeatherScene::drizzle:
    case WeatherScene::rain:
    case WeatherScene::storm:
        // What falls is scattered all over the picture: each of its steps repaints the whole
        // card and sends it to the display, whatever its rate. Five a second keep it falling,
        // on the steps of the page's other motions: a streak, which falls hundreds of points
        // a second, shows some lengths further down at each step, like rain seen at a glance;
        // the largest flakes, about 46 points a second, move nine points a step, most of
        // them about six.
        return kFallingRate;
    }
    return kFallingRate;
}

bool hasFalling(WeatherScene scene)
{
    return scene == WeatherScene::drizzle || scene == WeatherScene::rain || scene == WeatherScene::snow ||
           scene == WeatherScene::storm;
}

double skyRate(WeatherScene scene, bool isDay)
{
    // Behind what falls there are only faint drifting clouds (and the storm's flashes,
    // which the falling layer's steps catch): half the falling rate, a step of two to four
    // and a half points of a faint blurred edge, so that every other step of what falls
    // draws no sky.
    return hasFalling(scene) ? kFallingRate / 2 : frameRate(scene, isDay);
}

} // namespace weathersky

} // namespace tindral
